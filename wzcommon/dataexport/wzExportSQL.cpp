/*
 * Turns the records of a dataset into an SQL script for a chosen database: INSERT, batch INSERT,
 * MERGE, UPDATE, DELETE or PostgreSQL's COPY. The base class drives the run: WriteHeader settles
 * the statement type and prepares the table, WriteRecord opens transactions and writes the row's
 * statement, WriteCell adds one value, and WriteFooter closes what is open. Text goes out through
 * WriteText, which counts the bytes of a line for dialects that limit them. Flags for open
 * transactions and batches pass from row to row, and a snapshot taken before each row lets
 * RestoreRowState put them back.
 */
#include "wzcommon/dataexport/wzExportSQL.h"

#include "platform/classes/PropertyTable.h"
#include "platform/data/DataSet.h"
#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/FieldTypeInfo.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsDDL.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dataexport/wzExportGrid.h"
#include "wzcommon/dataexport/wzFieldMappings.h"
#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzSQLLiterals.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QIODevice>
#include <QScopeGuard>


namespace tabulix {

namespace {

// A comment holding "*/" would end early and let the rest run as SQL.
QString commentSafe(const QString &text)
{
    return QString(text).replace(QStringLiteral("*/"), QStringLiteral("* /"));
}

// A value literal inside a comment: where the dialect joins texts with ||,
// a "*/" inside quotes is split into two joined pieces, so the statement
// keeps the value once uncommented; any other "*/" is broken up.
QString commentSafeLiteral(const QString &literal, TDBDrv drv)
{
    if (!literal.contains(QLatin1String("*/")))
        return literal;
    const bool joins = drv == ddSQLite || drv == ddFB || drv == ddIB;
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const QChar c = literal.at(i);
        if (c == QLatin1Char('\''))
            quoted = !quoted; // a doubled quote closes and opens again
        result += c;
        if (c == QLatin1Char('*') && i + 1 < literal.size() && literal.at(i + 1) == QLatin1Char('/'))
            result += quoted && joins ? QStringLiteral("' || '") : QStringLiteral(" ");
    }
    return result;
}

// A line of Oracle's script tool is kept this far below its limit for what
// follows a value on its line (a separator, a closing parenthesis).
constexpr qsizetype kLineRoom = 64;

// The name a Firebird table is kept under in its catalogue: a quoted name
// as written, any other in capitals.
QString firebirdStoredName(const QString &quotedName)
{
    // The quoted name "My""T" is stored as My"T, while mytable without quotes is stored as
    // MYTABLE. The catalogue is searched for this stored form, not for the name as the script
    // spells it.
    if (IsEnclosedInChar(quotedName, QLatin1Char('"')))
        return quotedName.mid(1, quotedName.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return quotedName.toUpper();
}

// Firebird 3 has no IF [NOT] EXISTS: a block runs the statement when the
// catalogue does (or does not) hold the table.
QString firebirdGuarded(const QString &statement, const QString &quotedTable, bool ifExists, const QString &separator,
                        const QString &lt)
{
    const QString sep = separator.trimmed().isEmpty() ? QStringLiteral(";") : separator.trimmed();
    QString inner = statement;
    // The statement is carried inside a text literal, and its line breaks become blanks so that it
    // stays on one line.
    inner.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The block contains semicolons of its own, so the script's terminator is ^ until END^, and
    // the usual separator is put back after it.
    return QStringLiteral("SET TERM ^ ") + sep + lt + QStringLiteral("EXECUTE BLOCK AS BEGIN") + lt
           + QStringLiteral("  IF (") + (ifExists ? QString() : QStringLiteral("NOT "))
           + QStringLiteral("EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ")
           + SQLLiteral(firebirdStoredName(quotedTable), ddFB) + QStringLiteral(")) THEN") + lt
           + QStringLiteral("    EXECUTE STATEMENT ") + SQLLiteral(inner.trimmed(), ddFB) + QStringLiteral(";") + lt
           + QStringLiteral("END^") + lt + QStringLiteral("SET TERM ") + sep + QStringLiteral(" ^") + lt;
}

} // namespace

// The header is switched on for continued files as well, because WriteHeader runs
// InitGlobalSettings, and the statements need the table name and column list built there. The two
// false values are declared again in DefineProperties, and both places have to agree.
TWZExport2SQL::TWZExport2SQL()
{
    SetBytesAsHexStr(false);
    SetUseGUIViewSettings(false);
    SetAppendingWriteHeader(true);
}

TWZExport2SQL::~TWZExport2SQL() = default;

void TWZExport2SQL::DefineProperties(TPropertyTable &table) const
{
    TWZExport::DefineProperties(table);
    table
        .SetWords("SQLStatementType",
                  {QStringLiteral("sttInsert"), QStringLiteral("sttMerge"), QStringLiteral("sttUpdate"),
                   QStringLiteral("sttDelete"), QStringLiteral("sttCopy"), QStringLiteral("sttBatchInsert")})
        .SetDefault("Separator", QStringLiteral(";"))
        .SetDefault("TableName", QStringLiteral("MYTABLE"))
        .SetDefault("TableDescription", QString())
        .SetDefault("TargetDBType", int(ddBdeStd))
        .SetDefault("AddDDL", false)
        .SetDefault("DDLAddIndices", false)
        .SetDefault("DDLCheckExistence", false)
        .SetDefault("EmptyTable", false)
        .SetDefault("DropTable", false)
        .SetDefault("CommitInterval", 100)
        .SetDefault("SQLStatementType", QStringLiteral("sttInsert"))
        .SetDefault("BytesAsHexStr", false)
        .SetDefault("UseGUIViewSettings", false)
        .SetStored("DestCols", false);
}

QString TWZExport2SQL::GetDescription() const
{
    switch (FSQLStatementType) {
    case sttMerge: return QStringLiteral("SQL MERGE");
    case sttUpdate: return QStringLiteral("SQL UPDATE");
    case sttDelete: return QStringLiteral("SQL DELETE");
    case sttCopy: return QStringLiteral("POSTGRESQL COPY");
    case sttBatchInsert: return QStringLiteral("SQL BATCH INSERT");
    default: return QStringLiteral("SQL INSERT");
    }
}

// Replaces the former keys. Blanks around a name and empty entries go, so "ID,,Name" gives ID and
// Name. A name given twice stays twice, which matters where the number of keys is compared with
// the number of columns.
void TWZExport2SQL::SetKeyFieldsCommaSeparated(const QString &Value)
{
    TStringList list;
    list.SetCommaText(Value);
    FKeyFields.clear();
    for (qsizetype i = 0; i < list.Count(); ++i) {
        const QString name = list[i].trimmed();
        if (!name.isEmpty())
            FKeyFields << name;
    }
}

void TWZExport2SQL::SetLineTerminator(const QString &value)
{
    if (value == LineTerminator())
        return;
    TWZExport::SetLineTerminator(value);
    // A separator that starts with a line break follows the new style: "\r\nGO" becomes "\nGO" for
    // a bare line feed, and the carriage return comes back for "\r\n". The rest of the separator
    // is not touched.
    if (FSeparator.startsWith(QLatin1Char('\r')) && value == QLatin1String("\n"))
        FSeparator.remove(0, 1);
    else if (FSeparator.startsWith(QLatin1Char('\n')) && value == QLatin1String("\r\n"))
        FSeparator.prepend(QLatin1Char('\r'));
}

void TWZExport2SQL::WriteWatermark(const QString &AText)
{
    if (!AText.isEmpty())
        WriteText(QStringLiteral("/*** ") + commentSafe(AText) + QStringLiteral(" ***/") + LineTerminator());
}

bool TWZExport2SQL::IsMySql() const
{
    return FTargetDBType == ddMYSQL || FTargetDBType == ddMariaDB;
}

void TWZExport2SQL::WriteText(const QString &Text)
{
    // Only a dialect whose script tool limits its lines needs the count.
    if (SQLLineLimit(FTargetDBType) <= 0) {
        WriteString(Text);
        return;
    }
    const qsizetype end = Text.lastIndexOf(QLatin1Char('\n'));
    // The count covers the text since the last line feed. After "ab\ncde" it is 3, and "fg" then
    // makes it 5. Text written past this method would leave the count wrong, and BreakLineBefore
    // relies on it.
    m_lineBytes = end < 0 ? m_lineBytes + SQLUtf8Length(Text) : SQLUtf8Length(QStringView(Text).mid(end + 1));
    WriteString(Text);
}

void TWZExport2SQL::WriteLine(const QString &Text)
{
    WriteText(Text + LineTerminator());
}

// Starts a new line when the first line of Text would not fit. With a limit of 1000 and 900 bytes
// on the line, a text of 40 makes 900 + 40 + 64 = 1004 and goes on the next line. At the start of
// a line nothing is written, as a break there would leave a blank line.
void TWZExport2SQL::BreakLineBefore(const QString &Text)
{
    const qsizetype limit = SQLLineLimit(FTargetDBType);
    if (limit <= 0 || m_lineBytes == 0)
        return;
    const qsizetype end = Text.indexOf(QLatin1Char('\n'));
    const qsizetype first = SQLUtf8Length(end < 0 ? QStringView(Text) : QStringView(Text).left(end));
    if (m_lineBytes + first + kLineRoom > limit)
        WriteText(LineTerminator());
}

QString TWZExport2SQL::TableAlias() const
{
    // SQLite takes an alias of UPDATE and DELETE only after AS; MariaDB's
    // and MySQL's single-table DELETE and SQL Server's UPDATE and DELETE
    // take none.
    switch (FTargetDBType) {
    case ddSQLite: return QStringLiteral(" AS t");
    case ddMSSQL:
    case ddMSSQLCE: return QString();
    case ddMYSQL:
    case ddMariaDB: return FSQLStatementType == sttDelete ? QString() : QStringLiteral(" t");
    default: return QStringLiteral(" t");
    }
}

// Column names may carry the prefix only where the statement declares the alias, so this asks
// TableAlias rather than repeating its cases.
QString TWZExport2SQL::AliasPrefix() const
{
    return TableAlias().isEmpty() ? QString() : QStringLiteral("t.");
}

// ---- mappings -------------------------------------------------------------------

void TWZExport2SQL::ReadSourceColumnDefs(TwzColDefs &ColDefs) const
{
    try {
        if (SrcDataset())
            GetDatasetTableColumnDefs(SrcDataset(), ColDefs);
    } catch (const Exception &) {
        ColDefs.Clear(); // a source without readable columns gives its fields
    }
}

void TWZExport2SQL::CheckMappings()
{
    if (!MappingsNeedCheck())
        return;
    // An empty list is filled with default mappings first, since the steps that settle
    // expressions, types and names work on its entries.
    if (Mappings()->Count() > 0)
        Mappings()->CheckForInvalid();
    else
        AddDefaultMappings(true);
    InitializeFieldMappingExpressions(*Mappings());
    TwzColDefs columns;
    ReadSourceColumnDefs(columns);
    InitFieldMappingTargetTypes(Mappings(), SrcDataset(), columns.Count() > 0 ? &columns : nullptr, true,
                                FTargetDBType == ddSQL ? grwBDE : grwADO, FTargetDBType, FieldMappingsTargetBuilding());
    if (MappingsOverride() && MappingsOverride()->Count() > 0)
        NormalizeFieldMappingTargetNames(MappingsOverride(), FTargetDBType, FTargetDBType == ddSQL ? grwBDE : grwADO,
                                         FieldMappingsTargetBuilding());
    FinishCheckMappings();
}

// Gives the indexes of the mappings whose columns the script names: those with a target name that
// are neither computed nor auto-incremented in the target. The column lists of INSERT, COPY and
// MERGE are built from it, so they agree in content and order.
QList<int> TWZExport2SQL::ColumnMappings() const
{
    QList<int> columns;
    for (int i = 0; i < Mappings()->Count(); ++i) {
        const TFieldMapping *m = Mappings()->GetItem(i);
        if (!m->TrgFieldName().isEmpty() && m->TrgFieldComputed().isEmpty() && !m->IsTrgAutoInc())
            columns << i;
    }
    return columns;
}

QString TWZExport2SQL::QuotedColumn(const QString &Name) const
{
    return QuoteIdentifierIfNeeded(Name, QString(), QString(), FTargetDBType, FParentDBE);
}

// Ignores case, so a key typed as "id" also matches the column ID.
bool TWZExport2SQL::IsKeyField(const QString &TargetName) const
{
    return FKeyFields.contains(TargetName, Qt::CaseInsensitive);
}

bool TWZExport2SQL::AllColumnsAreKeys() const
{
    // Compares the numbers, not the names. With two keys and two mappings a MERGE has no column
    // left to update, and MergeTail then writes no UPDATE part.
    return FSQLStatementType == sttMerge && !FKeyFields.isEmpty() && FKeyFields.size() == Mappings()->Count();
}

// ---- the run --------------------------------------------------------------------

void TWZExport2SQL::ExportToStream(QIODevice &stream)
{
    // SQL numbers need a point and no grouping, whatever the locale says. The settings are scoped,
    // so they last for this run only.
    ScopedFormatSettings numbers;
    numbers->DecimalSeparator = QLatin1Char('.');
    numbers->ThousandSeparator = QChar();
    // The run may write a batch as single INSERTs; the setting stays as
    // chosen.
    const TSQLStatementType chosen = FSQLStatementType;
    const auto restore = qScopeGuard([&] {
        if (chosen == sttBatchInsert)
            FSQLStatementType = chosen;
    });
    TWZExport::ExportToStream(stream);
}

void TWZExport2SQL::PrepareAppend(QIODevice &stream)
{
    // A start position inside the stream wins over the mode. Otherwise emAppend goes to the end,
    // and any other mode stays where the stream stands.
    if (StartStreamPos() > 0 && StartStreamPos() <= stream.size())
        stream.seek(StartStreamPos());
    else if (ExportMode() == emAppend)
        stream.seek(stream.size());
}

void TWZExport2SQL::InitGlobalSettings()
{
    // The names are built once and reused for each row. Changes to the mappings or the dialect
    // after this point do not show in them until the flag is cleared.
    if (FGlobalSettingsInitialized)
        return;
    FTargetDBE = FTargetDBType == ddSQL ? grwBDE : GetDatasetEngine(SrcDataset());
    FParentDBE = !Parent() && FTargetDBType == ddSQL ? grwBDE : grwUnknown;
    FSQLTableName = QuoteDBObjectName(QStringLiteral("TABLE"), FTableName, QString(), FTargetDBType, FTargetDBE);
    QStringList names;
    for (int i : ColumnMappings()) {
        QString name = QuotedColumn(Mappings()->GetItem(i)->TrgFieldName());
        // For this target a quoted column is written behind the table name. WriteCell does the
        // same for the columns of an UPDATE.
        if (FTargetDBType == ddSQL && IsEnclosedInChar(name, QLatin1Char('"')))
            name = FSQLTableName + QLatin1Char('.') + name;
        names << name;
    }
    FFieldList.clear();
    qsizetype lineBytes = 0;
    const qsizetype lineLimit = SQLLineLimit(FTargetDBType);
    for (const QString &name : std::as_const(names)) {
        if (!FFieldList.isEmpty()) {
            FFieldList += QStringLiteral(", ");
            // A list too long for a line of the script tool goes on several.
            if (lineLimit > 0 && lineBytes + SQLUtf8Length(name) + kLineRoom * 4 > lineLimit) {
                FFieldList += LineTerminator();
                lineBytes = 0;
            }
        }
        FFieldList += name;
        // The two extra bytes are the comma and the blank. The test above keeps four times
        // kLineRoom, 256 bytes, free: with a limit of 1000, a name that would bring the line past
        // 744 starts a new one.
        lineBytes += SQLUtf8Length(name) + 2;
    }
    // A batch without an interval would put all rows into one statement, so it falls back to 100
    // rows for each.
    if (FSQLStatementType == sttBatchInsert && FCommitInterval <= 0)
        FCommitInterval = 100;
    FGlobalSettingsInitialized = true;
}

void TWZExport2SQL::WriteHeader()
{
    const QString lt = LineTerminator();
    // Later tables of a shared file get just a line break. The byte-order mark and Oracle's
    // setting belong to the start of the file.
    if (MultipleToOneFile() && MultiExportItemIndex() > 0) {
        WriteText(lt);
    } else {
        WriteBOM();
        // Oracle's script tool reads "&" in a literal as a variable and asks
        // for its value; with substitution off the text stays as it is.
        if (FTargetDBType == ddORA)
            WriteText(QStringLiteral("SET DEFINE OFF") + lt);
    }
    // For any other target COPY turns into single INSERTs. This and the next test have to come
    // before InitGlobalSettings and the choices below, which read the statement type.
    if (FSQLStatementType == sttCopy && FTargetDBType != ddPGSQL)
        FSQLStatementType = sttInsert;
    // Firebird and InterBase have no INSERT of several rows ("Token
    // unknown"): each row goes as an INSERT of its own.
    if (FSQLStatementType == sttBatchInsert && (FTargetDBType == ddFB || FTargetDBType == ddIB))
        FSQLStatementType = sttInsert;
    InitGlobalSettings();
    if (MultipleToOneFile())
        WriteText(QStringLiteral("/* ") + commentSafe(FSQLTableName) + QStringLiteral(" */") + lt);

    // Only statements that bring rows may create or empty the table; UPDATE and DELETE need the
    // rows that are there.
    const bool rows = FSQLStatementType == sttInsert || FSQLStatementType == sttMerge || FSQLStatementType == sttCopy
                      || FSQLStatementType == sttBatchInsert;
    const bool sqlServer = FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE;
    if (rows && FAddDDL) {
        // Firebird asks its catalogue in a block; InterBase has no blocks.
        const bool firebird = FTargetDBType == ddFB;
        if (FDropTable) {
            if (FDDLCheckExistence && firebird)
                WriteText(firebirdGuarded(QStringLiteral("DROP TABLE ") + FSQLTableName, FSQLTableName, true,
                                          FSeparator, lt));
            else
                WriteText(QStringLiteral("DROP TABLE ")
                          + (FDDLCheckExistence ? QStringLiteral("IF EXISTS ") : QString()) + FSQLTableName + FSeparator
                          + lt);
        }
        TwzColDefs columns;
        ReadSourceColumnDefs(columns);
        const bool sameDialect = columns.Count() > 0 && SameDbDriverFamily(columns.DBDrv(), FTargetDBType);
        TFieldMappings keyed;
        // The merge key is declared on a copy, so the exporter's own mappings do not change.
        keyed.Assign(Mappings());
        if (FSQLStatementType == sttMerge)
            DeclareMergeKey(keyed);
        QString create = BuildCreateTableSQL(SrcDataset(), sameDialect ? &columns : nullptr,
                                             columns.Count() > 0 ? &columns : nullptr, &keyed, FTableName, QString(),
                                             FSeparator, FTableDescription, true, true, FTargetDBE, FTargetDBType,
                                             FDDLCheckExistence && !firebird);
        if (FDDLCheckExistence && firebird && !create.isEmpty()) {
            // The guard runs the CREATE as a text and adds the terminators itself, so a trailing
            // separator is cut off first. The guard's lines end in CRLF because a later step turns
            // CRLF into the chosen line end for the whole text.
            QString statement = create.trimmed();
            if (!FSeparator.trimmed().isEmpty() && statement.endsWith(FSeparator.trimmed()))
                statement.chop(FSeparator.trimmed().size());
            create = firebirdGuarded(statement, FSQLTableName, false, FSeparator, QStringLiteral("\r\n"));
        }
        // SQL Server refuses explicit values for an IDENTITY column unless IDENTITY_INSERT is on.
        // The flag set here has it switched on before the rows and makes WriteFooter switch it off
        // again.
        if (sqlServer && FSQLStatementType != sttMerge && create.contains(QLatin1String(" IDENTITY("))
            && Mappings()->NeedIdentityInsert())
            FIdentityInsert = true;
        if (!create.isEmpty()) {
            create.replace(QStringLiteral("\r\n"), lt);
            if ((Appending() || StartStreamPos() > 0) && GetOutputPosition() > 0)
                create.prepend(lt);
            const auto trimRight = [](QString text) {
                qsizetype end = text.size();
                while (end > 0 && text.at(end - 1).isSpace())
                    --end;
                text.truncate(end);
                return text;
            };
            // Trailing white space goes first, so that a separator the CREATE already ends with is
            // recognised and not written twice.
            create = trimRight(create);
            // The guarded form ends with its own terminator line.
            if (!create.endsWith(FSeparator) && !(FDDLCheckExistence && firebird))
                create += FSeparator;
            create = trimRight(create) + lt;
            // Firebird and InterBase want the new table committed before rows can be put into it.
            if (FTargetDBType == ddIB || FTargetDBType == ddFB)
                create += QStringLiteral("COMMIT") + FSeparator + lt;
            WriteText(create);
            TStringList more;
            BuildCreateIndexSQL(SrcDataset(), columns.Count() > 0 ? &columns : nullptr, Mappings(), FTableName,
                                QString(), FTableDescription, FSeparator, true, !IsMySql(), !IsMySql(), FTargetDBE,
                                FTargetDBType, more, nullptr);
            for (qsizetype i = 0; i < more.Count(); ++i)
                WriteLine(more[i]);
        }
    } else if (rows && FEmptyTable) {
        // Empties the table when no DDL is written. Dialects without TRUNCATE get a DELETE with no
        // condition, which removes the rows as well.
        WriteText(
            (DrvSupportsTruncate(FTargetDBType) ? QStringLiteral("TRUNCATE TABLE ") : QStringLiteral("DELETE FROM "))
            + FSQLTableName + FSeparator + lt);
    }
    if (sqlServer) {
        if (FIdentityInsert)
            WriteLine(QStringLiteral("SET IDENTITY_INSERT ") + FSQLTableName + QStringLiteral(" ON") + FSeparator);
    } else if (FTargetDBType == ddPGSQL && FSQLStatementType == sttCopy) {
        // PostgreSQL reads the dates of a COPY by the session's datestyle, so the script sets it
        // and does not depend on the server's default.
        WriteText(QStringLiteral("SET datestyle = 'ISO,DMY';") + lt);
    }
}

// A MERGE finds its rows by the key fields: the table it creates has them as
// its primary key (PostgreSQL's ON CONFLICT needs one, and the other
// dialects' UPDATE by key would read the whole table for each row). Only
// when the mappings name no key of their own and every key field is a
// column that can be part of a key: a key of fewer columns would refuse
// rows the MERGE takes.
void TWZExport2SQL::DeclareMergeKey(TFieldMappings &Keyed) const
{
    if (FKeyFields.isEmpty())
        return;
    QList<TFieldMapping *> keys;
    for (int i = 0; i < Keyed.Count(); ++i) {
        TFieldMapping *m = Keyed.GetItem(i);
        // A key named by the mappings wins. Nothing has been changed at this point, as the marks
        // are set in the last loop, once all tests have passed.
        if (m->TrgPrimaryKey())
            return;
        if (!m->TrgFieldName().isEmpty() && IsKeyField(m->TrgFieldName()))
            keys << m;
    }
    // With two key fields and a column for just one of them, 1 is not 2 and no key is declared.
    if (keys.size() != FKeyFields.size())
        return;
    for (const TFieldMapping *m : std::as_const(keys)) {
        const QString spec = m->TrgSQLSpecification().toUpper();
        if (!m->TrgFieldComputed().isEmpty() || IsMemoDataType(m->TrgFieldType())
            || IsBinaryDataType(m->TrgFieldType()))
            return;
        // The upper-case type text is searched for these parts, so NTEXT is caught by TEXT and
        // VARCHAR(MAX) by (MAX).
        for (const char *large : {"TEXT", "(MAX)", "BLOB", "CLOB", "BYTEA"}) {
            if (spec.contains(QLatin1String(large)))
                return;
        }
    }
    for (TFieldMapping *m : std::as_const(keys)) {
        m->SetTrgPrimaryKey(true);
        m->SetTrgFieldNotNull(true);
        // Firebird refuses a key column that may be null.
        QString spec = m->TrgSQLSpecification();
        if ((FTargetDBType == ddFB || FTargetDBType == ddIB)
            && !spec.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive)) {
            // NOT NULL has to stand before the collation: VARCHAR(10) COLLATE X becomes
            // VARCHAR(10) NOT NULL COLLATE X. Without a collation it goes at the end.
            const qsizetype collate = spec.indexOf(QLatin1String(" COLLATE "), 0, Qt::CaseInsensitive);
            spec.insert(collate < 0 ? spec.size() : collate, QStringLiteral(" NOT NULL"));
            m->SetTrgSQLSpecification(spec);
        }
    }
}

// Closes what the rows since the last call opened: first the batch statement or COPY block, then
// the transaction, because a COMMIT must not land inside a statement or among the COPY data.
// Without rows it does nothing, so WriteFooter can call it right after an interval has ended.
void TWZExport2SQL::EndBatch()
{
    if (FBatchCurrentRowCount <= 0)
        return;
    const QString lt = LineTerminator();
    if (FSQLStatementType == sttBatchInsert && FBatchStartTextIntialized) {
        // Oracle completes an INSERT ALL with a query, and the one row of dual makes each INTO run
        // once.
        if (FTargetDBType == ddORA)
            WriteText(lt + QStringLiteral("SELECT * FROM dual") + FSeparator + lt);
        else
            WriteText(FSeparator + lt);
    }
    // Only a block this run opened is closed.
    if (FSQLStatementType == sttCopy && FTargetDBType == ddPGSQL && FTransactionStarted)
        WriteText(QStringLiteral("\\.") + lt);
    if (!Parent() && RowsExported() > 0 && DrvNeedsCommit(FTargetDBType)) {
        WriteText(QStringLiteral("COMMIT") + FSeparator + lt);
        if ((FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE) && FSeparator == QLatin1String(";"))
            WriteLine(QStringLiteral("--GO"));
    }
    // With the flags down, the next row opens its transaction, COPY block or batch anew.
    FTransactionStarted = false;
    m_transactionBegun = false;
    FBatchStartTextIntialized = false;
    FBatchCurrentRowCount = 0;
}

void TWZExport2SQL::RestoreRowState()
{
    TWZExport::RestoreRowState();
    // A dropped row takes with it any BEGIN, COPY or INSERT head it wrote. The flags go back to
    // the snapshot WriteRecord took before the row, so the next row writes these heads again.
    FTransactionStarted = m_rowHeads.transactionStarted;
    m_transactionBegun = m_rowHeads.transactionBegun;
    FBatchStartTextIntialized = m_rowHeads.batchStarted;
    m_lineBytes = m_rowHeads.lineBytes;
}

void TWZExport2SQL::WriteFooter()
{
    // The last batch has to end while IDENTITY_INSERT is still on. FinishTableOutput notes the
    // output position, so it comes after the last text.
    EndBatch();
    if (FIdentityInsert) {
        WriteLine(QStringLiteral("SET IDENTITY_INSERT ") + FSQLTableName + QStringLiteral(" OFF") + FSeparator);
        FIdentityInsert = false;
    }
    FinishTableOutput();
}

void TWZExport2SQL::WriteCellSeparator()
{
    // WriteRecord raises FFirstCell for each row, and once more for the second statement of an
    // emulated MERGE. The first cell lowers it without writing anything.
    if (FFirstCell) {
        FFirstCell = false;
        return;
    }
    switch (FSQLStatementType) {
    case sttMerge:
    case sttUpdate: WriteText(QLatin1Char(',') + LineTerminator()); break;
    case sttDelete: break;
    case sttCopy: WriteText(QStringLiteral("\t")); break;
    default: WriteText(QStringLiteral(", ")); break;
    }
}

void TWZExport2SQL::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    // The cell level keeps FlushMemoryStream from copying a half-written record under the policies
    // that may drop it.
    SetExportLevel(elCell);
    FFirstCell = true;
    const QString lt = LineTerminator();
    const bool sqlServer = FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE;
    // Taken before the row writes anything, since a BEGIN or a batch head written below already
    // belongs to this row.
    m_rowHeads = {FTransactionStarted, m_transactionBegun, FBatchStartTextIntialized, m_lineBytes};
    try {
        // A transaction or COPY block is opened at the first row of each
        // commit interval, also without an interval (then it holds all rows).
        // SQLite refuses a COMMIT without a transaction, so its intervals
        // are opened too.
        if ((sqlServer || FTargetDBType == ddSQLite) && !FTransactionStarted && !Parent()) {
            WriteLine(QStringLiteral("BEGIN TRANSACTION") + FSeparator);
            FTransactionStarted = true;
        }
        // PostgreSQL's COMMIT closes what BEGIN opened, before any COPY block.
        if ((FTargetDBType == ddPGSQL || FTargetDBType == ddRedshift) && !m_transactionBegun && !Parent()) {
            WriteLine(QStringLiteral("BEGIN") + FSeparator);
            m_transactionBegun = true;
        }
        // Where the dialect has no MERGE, an UPDATE by key is followed by an INSERT. PostgreSQL is
        // left out, as MergeTail gives it ON CONFLICT.
        const bool emulateMerge = FSQLStatementType == sttMerge && !DrvSupportsMerge(FTargetDBType)
                                  && FTargetDBType != ddPGSQL;
        if (emulateMerge) {
            // The guard brings the statement type back even when a value throws; otherwise the
            // following rows would be written as plain UPDATEs or INSERTs.
            const auto restore = qScopeGuard([this] {
                FSQLStatementType = sttMerge;
                FMergeInsert = false;
            });
            FSQLStatementType = sttUpdate;
            WriteStatement(UpdateAggregates);
            if (Parent())
                WriteText(QStringLiteral("<wzExportRowBreak>"));
            FFirstCell = true;
            FSQLStatementType = sttInsert;
            FMergeInsert = true;
            // MySQL and MariaDB run the second statement as INSERT IGNORE, which passes over a row
            // whose key exists. For other dialects the INSERT could fail on such a row, so it
            // stands in a comment.
            if (!Parent() && !IsMySql())
                WriteText(QStringLiteral("/*"));
            WriteStatement(UpdateAggregates);
            if (!Parent() && !IsMySql())
                WriteText(QStringLiteral("*/"));
            WriteText(lt);
            SetRowsExported(RowsExported() - 1); // the record was counted twice
        } else if (FSQLStatementType == sttCopy) {
            // In a COPY run FTransactionStarted means that a COPY block is open. After this head
            // the rows follow as tab-separated lines until EndBatch writes the end mark.
            if (!FTransactionStarted && !Parent()) {
                QStringList names;
                for (int i : ColumnMappings())
                    names << QuotedColumn(Mappings()->GetItem(i)->TrgFieldName());
                WriteText((RowsExported() > 0 ? lt : QString()) + QStringLiteral("COPY ") + FSQLTableName
                          + QLatin1Char('(') + lt + names.join(QStringLiteral(", ")) + lt
                          + QStringLiteral(") FROM STDIN") + FSeparator + lt);
                FTransactionStarted = true;
            }
            TWZExport::WriteRecord(true, UpdateAggregates);
            WriteLine(QString());
        } else {
            if (FSQLStatementType == sttBatchInsert) {
                // The head comes with the first row of a batch and a comma before each further
                // one, so no comma is left over when EndBatch ends the statement. Three rows give
                // the head, (a), comma, (b), comma, (c) and the separator. Oracle repeats INTO for
                // each row and needs no comma.
                if (!FBatchStartTextIntialized) {
                    WriteText((FTargetDBType == ddORA
                                   ? QStringLiteral("INSERT ALL")
                                   : QString(QStringLiteral("INSERT INTO ") + FSQLTableName + QLatin1Char('(')
                                             + FFieldList + QStringLiteral(") VALUES")))
                              + lt);
                    FBatchStartTextIntialized = true;
                } else if (FBatchCurrentRowCount > 0) {
                    WriteText(FTargetDBType == ddORA ? lt : QString(QLatin1Char(',') + lt));
                }
            }
            WriteStatement(UpdateAggregates);
        }
        ++FBatchCurrentRowCount;
        // An interval of 100 closes when the exported rows reach 100, 200 and so on. With an
        // interval of 0 the closing is left to WriteFooter.
        if (FCommitInterval > 0 && RowsExported() % FCommitInterval == 0)
            EndBatch();
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    // The level goes back first, because at the cell level the flush below would be refused under
    // the policies that hold records. For ehtIgnore and ehtPrompt KeepBuffered is overruled, so a
    // finished row leaves the buffer and a later failure does not take it along.
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered && ErrorHandlingType() != ehtIgnore && ErrorHandlingType() != ehtPrompt);
}

QString TWZExport2SQL::KeyConditions()
{
    const QString t = AliasPrefix();
    // The placeholder is not valid SQL, so a statement without a key fails in the database instead
    // of changing every row.
    if (FKeyFields.isEmpty())
        return t + QStringLiteral("<no key field> = ?");
    QStringList conditions;
    for (const QString &key : std::as_const(FKeyFields)) {
        const int index = Mappings()->IndexOfTrgName(key);
        if (index < 0) {
            conditions << t + QStringLiteral("<wrong key field> = ?");
            continue;
        }
        const TFieldMapping *m = Mappings()->GetItem(index);
        const QString name = QuotedColumn(m->TrgFieldName());
        QString value;
        // A parameter is named after its source field. An expression has no field, so it gets the
        // index of its mapping: {{{vez_expr2}}} for mapping 2.
        if (FUseParameterizedQueries)
            value = m->SrcIsExpression() ? QStringLiteral("{{{vez_expr%1}}}").arg(index)
                                         : QStringLiteral("{{{") + m->SrcFieldName() + QStringLiteral("}}}");
        else
            value = GetValueLiteral(m->SrcIsExpression() ? nullptr : CellField(MappingGridColumn(index), index), index,
                                    false);
        // In SQL a comparison with null is never true, so such a key is tested with IS.
        if (value == QLatin1String("null")) {
            conditions << t + name + QStringLiteral(" IS null");
        } else {
            // A value too long for a line of the script tool starts one.
            const bool ownLine = SQLLineLimit(FTargetDBType) > 0
                                 && SQLUtf8Length(value) + kLineRoom * 4 > SQLLineLimit(FTargetDBType);
            conditions << t + name + QStringLiteral(" =") + (ownLine ? LineTerminator() : QStringLiteral(" ")) + value;
        }
    }
    return conditions.join(SQLLineLimit(FTargetDBType) > 0 ? LineTerminator() + QStringLiteral("AND ")
                                                           : QStringLiteral(" AND "));
}

QString TWZExport2SQL::KeyColumn(const QString &Key) const
{
    // The key names the mapping; the column is the mapping's target name as
    // the dialect took it.
    const int index = Mappings()->IndexOfTrgName(Key);
    return index < 0 ? QStringLiteral("<wrong key field>") : QuotedColumn(Mappings()->GetItem(index)->TrgFieldName());
}

QString TWZExport2SQL::MergeTail()
{
    const QString lt = LineTerminator();
    const bool allKeys = AllColumnsAreKeys();
    QString tail;
    QList<int> updated;
    for (int i : ColumnMappings()) {
        if (!IsKeyField(Mappings()->GetItem(i)->TrgFieldName()))
            updated << i;
    }
    // PostgreSQL's form ends the INSERT that WriteStatement began. EXCLUDED is its name for the
    // row that was to be inserted, so each column that is no key takes its value from there. When
    // all columns are keys there is nothing to set, and a row that exists is left as it is.
    if (FTargetDBType == ddPGSQL) {
        QStringList keys;
        for (const QString &key : std::as_const(FKeyFields))
            keys << KeyColumn(key);
        tail = lt + QStringLiteral("ON CONFLICT (")
               + (keys.isEmpty() ? QStringLiteral("<no key field>") : keys.join(QStringLiteral(", ")))
               + QStringLiteral(") DO") + lt;
        if (allKeys) {
            tail += QStringLiteral(" NOTHING");
        } else {
            tail += QStringLiteral("UPDATE SET") + lt;
            QStringList sets;
            for (int i : updated) {
                const QString n = QuotedColumn(Mappings()->GetItem(i)->TrgFieldName());
                sets << QStringLiteral("  ") + n + QStringLiteral(" = EXCLUDED.") + n;
            }
            tail += sets.join(QLatin1Char(',') + lt) + lt;
        }
        return tail + FSeparator + lt;
    }
    // The other dialects are still inside the SELECT of the USING clause here, and Oracle needs a
    // FROM for it. The query is then closed and named q, and its columns carry the aliases
    // WriteCell gave them.
    tail = lt;
    if (FTargetDBType == ddORA)
        tail += QStringLiteral("  FROM dual") + lt;
    QStringList on;
    for (const QString &key : std::as_const(FKeyFields)) {
        const QString q = KeyColumn(key);
        on << QStringLiteral("t.") + q + QStringLiteral(" = q.") + q;
    }
    tail += QStringLiteral(") q") + lt + QStringLiteral("ON (")
            + (on.isEmpty() ? QStringLiteral("t.<no key field> = q.<no key field>") : on.join(QStringLiteral(" AND ")))
            + QLatin1Char(')') + lt;
    const auto fiveALine = [&](const QString &prefix) -> QString {
        QString text;
        const QList<int> columns = ColumnMappings();
        for (int k = 0; k < columns.size(); ++k) {
            if (k % 5 == 0)
                text += QStringLiteral("  ");
            else
                text += QStringLiteral(", ");
            text += prefix + QuotedColumn(Mappings()->GetItem(columns.at(k))->TrgFieldName());
            if (k % 5 == 4 || k == columns.size() - 1)
                text += lt;
        }
        return text;
    };
    tail += QStringLiteral("WHEN NOT MATCHED THEN") + lt + QStringLiteral("INSERT (") + lt + fiveALine(QString())
            + QLatin1Char(')') + lt + QStringLiteral("VALUES (") + lt + fiveALine(QStringLiteral("q."))
            + QLatin1Char(')') + lt;
    // The UPDATE part is left out when no column besides the keys remains, since an empty SET list
    // is not valid SQL.
    if (!allKeys && !updated.isEmpty()) {
        QStringList sets;
        for (int i : updated) {
            const QString n = QuotedColumn(Mappings()->GetItem(i)->TrgFieldName());
            sets << QStringLiteral("  t.") + n + QStringLiteral(" = q.") + n;
        }
        tail += QStringLiteral("WHEN MATCHED THEN") + lt + QStringLiteral("UPDATE SET") + lt
                + sets.join(QLatin1Char(',') + lt) + lt;
    }
    return tail + FSeparator + lt;
}

// A statement is written in three parts: its head from the first switch, its values by the base
// WriteRecord, and its tail from the second switch. Rows of a COPY have neither head nor tail, so
// WriteRecord does not bring them here.
void TWZExport2SQL::WriteStatement(bool UpdateAggregates)
{
    const QString lt = LineTerminator();
    // What the statement holds besides its values, roughly.
    m_statementBytes = SQLUtf8Length(FSQLTableName) + SQLUtf8Length(FFieldList) + 64;
    switch (FSQLStatementType) {
    case sttInsert: {
        QString head = QStringLiteral("INSERT ") + (FMergeInsert && IsMySql() ? QStringLiteral("IGNORE ") : QString())
                       + QStringLiteral("INTO ") + FSQLTableName + QLatin1Char('(') + FFieldList
                       + QStringLiteral(") VALUES (");
        // Inside the emulated MERGE's comment a name holding "*/" would end
        // the comment and run the rest of the name as SQL.
        if (InMergeComment())
            head = commentSafe(head);
        WriteText(head);
        break;
    }
    case sttBatchInsert:
        WriteText(FTargetDBType == ddORA ? QString(QStringLiteral("INTO ") + FSQLTableName + QLatin1Char('(')
                                                   + FFieldList + QStringLiteral(") VALUES ("))
                                         : QStringLiteral("("));
        break;
    case sttUpdate:
        WriteText(QStringLiteral("UPDATE ") + FSQLTableName + TableAlias() + lt + QStringLiteral("SET") + lt);
        break;
    case sttDelete: WriteText(QStringLiteral("DELETE FROM ") + FSQLTableName + TableAlias()); break;
    case sttMerge:
        // Both forms turn the row's values into a SELECT. PostgreSQL inserts from it directly; the
        // others put it into USING, where MergeTail closes it.
        if (FTargetDBType == ddPGSQL)
            WriteText(QStringLiteral("INSERT INTO ") + FSQLTableName + QStringLiteral(" AS t (") + FFieldList
                      + QLatin1Char(')') + lt + QStringLiteral("SELECT") + lt);
        else
            WriteText(QStringLiteral("MERGE INTO ") + FSQLTableName + QStringLiteral(" t") + lt
                      + QStringLiteral("USING (") + lt + QStringLiteral("  SELECT") + lt);
        break;
    default: break;
    }
    // The record stays buffered because its statement is not finished; this class's WriteRecord
    // decides on the flush after the tail.
    TWZExport::WriteRecord(true, UpdateAggregates);
    switch (FSQLStatementType) {
    // The INSERT of an emulated MERGE gets no line end here, as the close of its comment may have
    // to follow on the same line.
    case sttInsert: WriteText(QLatin1Char(')') + FSeparator + (FMergeInsert ? QString() : lt)); break;
    case sttBatchInsert: WriteText(QStringLiteral(")")); break;
    case sttUpdate: WriteText(lt + QStringLiteral("WHERE ") + KeyConditions() + FSeparator + lt); break;
    case sttDelete:
        WriteText((SQLLineLimit(FTargetDBType) > 0 ? lt : QStringLiteral(" ")) + QStringLiteral("WHERE ")
                  + KeyConditions() + FSeparator + lt);
        break;
    case sttMerge: WriteText(MergeTail()); break;
    default: break;
    }
}

// The alias of a MERGE value: a name the dialect has already quoted (in
// double quotes or brackets) stands as it is; any other is double-quoted
// with a quote inside doubled, so the name cannot end the alias early.
QString TWZExport2SQL::MergeAlias(const QString &TargetName)
{
    if (IsQuotedIdentifier(TargetName, 1) || IsQuotedIdentifier(TargetName, 4))
        return TargetName;
    return QuoteByStyle(TargetName, 1);
}

void TWZExport2SQL::WriteCell(int GridColumn, int MappingIndex, bool Totals)
{
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    // A DELETE has no list of values; its keys are written by KeyConditions. The key columns of an
    // UPDATE are left to its WHERE clause in the same way.
    if (m->TrgFieldName().isEmpty() || FSQLStatementType == sttDelete)
        return;
    if (FSQLStatementType == sttUpdate && IsKeyField(m->TrgFieldName()))
        return;
    // Comes after the tests above, so a cell that is left out leaves no separator behind.
    WriteCellSeparator();
    // A null field tells GetValueLiteral that the value is an expression or a total, which has no
    // field to read.
    const TField *field = m->SrcIsExpression() || Totals ? nullptr : CellField(GridColumn, MappingIndex);
    QString value = GetValueLiteral(field, MappingIndex, true);
    // The INSERT of an emulated MERGE stands in a comment, which a "*/" in a
    // value would end, letting the rest run as SQL.
    if (InMergeComment())
        value = commentSafeLiteral(value, FTargetDBType);
    // A row the target's script tool cannot take as one statement is
    // refused before any of it is written.
    if (const qsizetype limit = SQLStatementLimit(FTargetDBType); limit > 0) {
        // The estimate grows with each value, its column name and 8 bytes for what stands around
        // them: a value of 10 bytes under a name of 4 adds 22.
        m_statementBytes += SQLUtf8Length(value) + SQLUtf8Length(m->TrgFieldName()) + 8;
        if (m_statementBytes > limit)
            throw EDatabaseError(CellName(MappingIndex)
                                 + QStringLiteral(": the row's statement would be longer than the %1 bytes a statement "
                                                  "of the script may have.")
                                       .arg(limit));
    }
    switch (FSQLStatementType) {
    case sttMerge: {
        // Each value starts a line; a line of blanks would end an Oracle
        // statement.
        BreakLineBefore(value);
        WriteText(QStringLiteral("  ") + value);
        const QString alias = QStringLiteral(" AS ") + MergeAlias(m->TrgFieldName());
        BreakLineBefore(alias);
        WriteText(alias);
        break;
    }
    case sttUpdate: {
        QString name = QuotedColumn(m->TrgFieldName());
        if (FTargetDBType == ddSQL && IsEnclosedInChar(name, QLatin1Char('"')))
            name = FSQLTableName + QLatin1Char('.') + name;
        WriteText(QStringLiteral("  ") + name + QStringLiteral(" = "));
        BreakLineBefore(value);
        WriteText(value);
        break;
    }
    default:
        BreakLineBefore(value);
        WriteText(value);
        break;
    }
    // Field files are written along with the values. A script with parameters holds no values and
    // so writes none.
    if (Mappings()->HasTargetFiles() && !FUseParameterizedQueries) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

// The row of the source and the column of the target.
QString TWZExport2SQL::CellName(int MappingIndex) const
{
    return QStringLiteral("Row %1, column %2")
        .arg(SourceRowNo())
        .arg(Mappings()->GetItem(MappingIndex)->TrgFieldName());
}

QString TWZExport2SQL::GetValueLiteral(const TField *Field, int MappingIndex, bool FromCellParams)
{
    // A script with parameters carries names instead of values. This test comes first, so a null
    // gets its placeholder too.
    if (FUseParameterizedQueries)
        return Field ? QStringLiteral("{{{") + Field->FieldName() + QStringLiteral("}}}")
                     : QStringLiteral("{{{vez_expr%1}}}").arg(MappingIndex);
    const bool copy = FSQLStatementType == sttCopy;
    // COPY data marks a null as \N, while the word null would be read there as text.
    const QString null = copy ? QStringLiteral("\\N") : QStringLiteral("null");
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    TFieldType type = Field ? Field->DataType() : m->SrcFieldType();
    if (Field && Field->IsNull() && !IsAsciiTableDataset(SrcDataset()))
        return null;
    // Binary values, and memos when they are switched off, are written as null, so the column
    // keeps its place in the list.
    if ((IsMemoDataType(type) && !IncludeMemo()) || IsBinaryDataType(type))
        return null;
    QString text;
    if (FromCellParams) {
        // The cell parameters belong to the cell being written and give the type when field and
        // mapping leave it unknown. A key condition is written outside any cell, so it reads the
        // field or expression instead.
        const TDBGridCellParams &p = CellParams();
        text = ExactFloatText(Field, p.Text);
        if (type == ftUnknown)
            type = p.DataType;
        if (p.IsNull)
            return null;
    } else {
        text = ExactFloatText(Field, GetFieldText(Field, MappingIndex));
    }
    TSQLLiteralTarget target;
    target.Drv = FTargetDBType;
    target.Copy = copy;
    target.LineEnd = LineTerminator();
    // The name is built only if it is asked for. The function refers to a parameter of this call,
    // so the target must not outlive it.
    target.CellName = [&] { return CellName(MappingIndex); };
    target.ColumnType = m->TrgFieldSQLType();
    // The date is taken from the field where there is one, because its text may be in a display
    // format that does not parse back. An expression has just its text.
    const TDateTime dateTime = IsDateTimeDataType(type) ? (Field ? Field->AsDateTime() : StrToDateTime(text))
                                                        : TDateTime(0);
    return SQLValueLiteral(type, text, dateTime, target);
}

} // namespace tabulix
