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
#include "wzcommon/dialects/WZTblUtilsColumns.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cmath>

namespace tabulix {

namespace {

bool isQuotedType(TFieldType type)
{
    return IsTextDataType(type) || IsBooleanDataType(type);
}

// The dialects whose date-time literal is the plain "YYYY-MM-DD hh:mm:ss".
bool plainDateTimeLiteral(TDBDrv drv)
{
    switch (drv) {
    case ddBdeStd:
    case ddSQL:
    case ddDBASE:
    case ddACCESS:
    case ddIB:
    case ddFB:
    case ddPGSQL:
    case ddRedshift:
    case ddORA:
    case ddMSSQL:
        return false;
    default:
        return true;
    }
}

// The separators a literal's mask names, whatever the user's settings say
// (a time separator "." or "-" would make another value of it).
FormatSettings literalSettings()
{
    FormatSettings fs = DefaultFormatSettings();
    fs.DateSeparator = QLatin1Char('/');
    fs.TimeSeparator = QLatin1Char(':');
    fs.DecimalSeparator = QLatin1Char('.');
    return fs;
}

// The literal of a value with milliseconds in the dialects whose own
// literal has no fraction but whose column keeps one; empty where the
// plain literal serves (no fraction, a plain ISO dialect, or a column that
// holds whole seconds only: Oracle's DATE, Access, dBase).
QString millisecondLiteral(TFieldType type, TDBDrv drv, TDateTime value)
{
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, hour, minute, second, msec);
    if (msec == 0 || type == ftDate)
        return QString();
    const FormatSettings fs = literalSettings();
    const auto text = [&](const char *mask) { return FormatDateTime(QLatin1String(mask), value, fs); };
    // A named result: with the string builder on, the sum would outlive the
    // text it reads.
    const auto quote = [](const QString &literal) -> QString {
        return QLatin1Char('\'') + literal + QLatin1Char('\'');
    };
    switch (drv) {
    case ddPGSQL:
    case ddRedshift:
        return QStringLiteral("to_timestamp('") + text("dd/mm/yyyy hh:nn:ss.zzz")
               + QStringLiteral("', 'dd/mm/yyyy hh24:mi:ss.ms')");
    case ddIB:
    case ddFB:
        if (type == ftTime)
            return quote(text("hh:nn:ss.zzz"));
        if (type == ftDateTime || type == ftTimeStamp)
            return quote(text("yyyy-mm-dd hh:nn:ss.zzz"));
        return QString();
    case ddMSSQL: return quote(text("yyyymmdd hh:nn:ss.zzz"));
    case ddORA:
        // Only its TIMESTAMP columns keep a fraction.
        if (type != ftTimeStamp && type != ftOraTimeStamp)
            return QString();
        return QStringLiteral("to_timestamp('") + text("dd/mm/yyyy hh:nn:ss.zzz")
               + QStringLiteral("', 'DD/MM/RRRR HH24:MI:SS.FF3')");
    default: return QString();
    }
}

// A comment holding "*/" would end early and let the rest run as SQL.
QString commentSafe(const QString &text)
{
    return QString(text).replace(QStringLiteral("*/"), QStringLiteral("* /"));
}

// Replaces each of the characters with its escape, in this order.
QString copyEscaped(QString text)
{
    // The backslash escapes in COPY text, so it is doubled first.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    text.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    text.replace(QLatin1Char('\b'), QStringLiteral("\\b"));
    text.replace(QLatin1Char('\f'), QStringLiteral("\\f"));
    text.replace(QLatin1Char('\v'), QStringLiteral("\\v"));
    return text;
}

// Firebird's script tools take a literal of at most 16383 characters in
// UTF8 (32767 bytes in the one-byte sets): a longer text goes as pieces
// joined with ||, which a long result turns into a text blob. A piece
// never ends inside a surrogate pair.
constexpr qsizetype kFirebirdPieceLength = 8000;

QStringList firebirdPieces(const QString &value)
{
    QStringList pieces;
    qsizetype at = 0;
    while (at < value.size()) {
        qsizetype length = std::min(kFirebirdPieceLength, value.size() - at);
        if (at + length < value.size() && value.at(at + length - 1).isHighSurrogate())
            --length;
        pieces << value.mid(at, length);
        at += length;
    }
    return pieces;
}

// Firebird reads the digits of a number literal as one 64-bit integer and
// refuses a scale (exponent less the digits after the point) below -308:
// "12345678901234567890", "1.23456789012345678901" and
// "2.2250738585072014E-308" fail. Such a number goes as the shortest text
// of its double, and one whose scale is still too small as a product with
// a power of ten. Empty for a text that is no finite number.
QString firebirdNumber(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"));
    const auto fits = [](const QRegularExpressionMatch &m) {
        QString digits = m.captured(2) + m.captured(3);
        while (digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 19)
            return false;
        if (digits.size() == 19) {
            const QString limit = m.captured(1) == QLatin1String("-") ? QStringLiteral("9223372036854775808")
                                                                      : QStringLiteral("9223372036854775807");
            if (digits > limit)
                return false;
        }
        bool ok = true;
        const qint64 exponent = m.captured(4).isEmpty() ? 0 : m.captured(4).toLongLong(&ok);
        return ok && (digits.isEmpty() || exponent - m.captured(3).size() >= -308);
    };
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch m = shape.match(trimmed);
    if (m.hasMatch() && (m.capturedLength(2) + m.capturedLength(3)) > 0 && fits(m))
        return trimmed;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QString();
    const QString shortest = QString::number(value, 'e', QLocale::FloatingPointShortest).toUpper();
    const QRegularExpressionMatch s = shape.match(shortest);
    if (fits(s))
        return shortest;
    // A mantissa of n digits and an exponent e need e - (n - 1) >= -308.
    const int digits = int(s.captured(2).size() + s.captured(3).size());
    const int exponent = s.captured(4).toInt();
    const int shift = -308 - (exponent - (digits - 1));
    return QStringLiteral("(") + s.captured(1) + s.captured(2)
           + (s.captured(3).isEmpty() ? QString() : QLatin1Char('.') + s.captured(3)) + QLatin1Char('E')
           + QString::number(exponent + shift) + QStringLiteral(" * 1E-") + QString::number(shift) + QLatin1Char(')');
}

// The name a Firebird table is kept under in its catalogue: a quoted name
// as written, any other in capitals.
QString firebirdStoredName(const QString &quotedName)
{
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
    inner.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("SET TERM ^ ") + sep + lt + QStringLiteral("EXECUTE BLOCK AS BEGIN") + lt
           + QStringLiteral("  IF (") + (ifExists ? QString() : QStringLiteral("NOT "))
           + QStringLiteral("EXISTS(SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ")
           + SQLLiteral(firebirdStoredName(quotedTable), ddFB) + QStringLiteral(")) THEN") + lt
           + QStringLiteral("    EXECUTE STATEMENT ") + SQLLiteral(inner.trimmed(), ddFB) + QStringLiteral(";") + lt
           + QStringLiteral("END^") + lt + QStringLiteral("SET TERM ") + sep + QStringLiteral(" ^") + lt;
}

} // namespace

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
        .SetWords("SQLStatementType", {QStringLiteral("sttInsert"), QStringLiteral("sttMerge"),
                                       QStringLiteral("sttUpdate"), QStringLiteral("sttDelete"),
                                       QStringLiteral("sttCopy"), QStringLiteral("sttBatchInsert")})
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
    if (FSeparator.startsWith(QLatin1Char('\r')) && value == QLatin1String("\n"))
        FSeparator.remove(0, 1);
    else if (FSeparator.startsWith(QLatin1Char('\n')) && value == QLatin1String("\r\n"))
        FSeparator.prepend(QLatin1Char('\r'));
}

void TWZExport2SQL::WriteWatermark(const QString &AText)
{
    if (!AText.isEmpty())
        WriteString(QStringLiteral("/*** ") + commentSafe(AText) + QStringLiteral(" ***/") + LineTerminator());
}

bool TWZExport2SQL::IsMySql() const
{
    return FTargetDBType == ddMYSQL || FTargetDBType == ddMariaDB;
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
    if (Mappings()->Count() > 0)
        Mappings()->CheckForInvalid();
    else
        AddDefaultMappings(true);
    InitializeFieldMappingExpressions(*Mappings());
    TwzColDefs columns;
    ReadSourceColumnDefs(columns);
    InitFieldMappingTargetTypes(Mappings(), SrcDataset(), columns.Count() > 0 ? &columns : nullptr, true,
                                FTargetDBType == ddSQL ? grwBDE : grwADO, FTargetDBType,
                                FieldMappingsTargetBuilding());
    if (MappingsOverride() && MappingsOverride()->Count() > 0)
        NormalizeFieldMappingTargetNames(MappingsOverride(), FTargetDBType, FTargetDBType == ddSQL ? grwBDE : grwADO,
                                         FieldMappingsTargetBuilding());
    FinishCheckMappings();
}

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

bool TWZExport2SQL::IsKeyField(const QString &TargetName) const
{
    return FKeyFields.contains(TargetName, Qt::CaseInsensitive);
}

bool TWZExport2SQL::AllColumnsAreKeys() const
{
    return FSQLStatementType == sttMerge && !FKeyFields.isEmpty() && FKeyFields.size() == Mappings()->Count();
}

// ---- the run --------------------------------------------------------------------

void TWZExport2SQL::ExportToStream(QIODevice &stream)
{
    ScopedFormatSettings numbers;
    numbers->DecimalSeparator = QLatin1Char('.');
    numbers->ThousandSeparator = QChar();
    TWZExport::ExportToStream(stream);
}

void TWZExport2SQL::PrepareAppend(QIODevice &stream)
{
    if (StartStreamPos() > 0 && StartStreamPos() <= stream.size())
        stream.seek(StartStreamPos());
    else if (ExportMode() == emAppend)
        stream.seek(stream.size());
}

void TWZExport2SQL::InitGlobalSettings()
{
    if (FGlobalSettingsInitialized)
        return;
    FTargetDBE = FTargetDBType == ddSQL ? grwBDE : GetDatasetEngine(SrcDataset());
    FParentDBE = !Parent() && FTargetDBType == ddSQL ? grwBDE : grwUnknown;
    FSQLTableName = QuoteDBObjectName(QStringLiteral("TABLE"), FTableName, QString(), FTargetDBType, FTargetDBE);
    QStringList names;
    for (int i : ColumnMappings()) {
        QString name = QuotedColumn(Mappings()->GetItem(i)->TrgFieldName());
        if (FTargetDBType == ddSQL && IsEnclosedInChar(name, QLatin1Char('"')))
            name = FSQLTableName + QLatin1Char('.') + name;
        names << name;
    }
    FFieldList = names.join(QStringLiteral(", "));
    if (FSQLStatementType == sttBatchInsert && FCommitInterval <= 0)
        FCommitInterval = 100;
    FGlobalSettingsInitialized = true;
}

void TWZExport2SQL::WriteHeader()
{
    const QString lt = LineTerminator();
    if (MultipleToOneFile() && MultiExportItemIndex() > 0) {
        WriteString(lt);
    } else {
        WriteBOM();
        // Oracle's script tool reads "&" in a literal as a variable and asks
        // for its value; with substitution off the text stays as it is.
        if (FTargetDBType == ddORA)
            WriteString(QStringLiteral("SET DEFINE OFF") + lt);
    }
    if (FSQLStatementType == sttCopy && FTargetDBType != ddPGSQL)
        FSQLStatementType = sttInsert;
    InitGlobalSettings();
    if (MultipleToOneFile())
        WriteString(QStringLiteral("/* ") + commentSafe(FSQLTableName) + QStringLiteral(" */") + lt);

    const bool rows = FSQLStatementType == sttInsert || FSQLStatementType == sttMerge || FSQLStatementType == sttCopy
                      || FSQLStatementType == sttBatchInsert;
    const bool sqlServer = FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE;
    if (rows && FAddDDL) {
        // Firebird asks its catalogue in a block; InterBase has no blocks.
        const bool firebird = FTargetDBType == ddFB;
        if (FDropTable) {
            if (FDDLCheckExistence && firebird)
                WriteString(firebirdGuarded(QStringLiteral("DROP TABLE ") + FSQLTableName, FSQLTableName, true,
                                            FSeparator, lt));
            else
                WriteString(QStringLiteral("DROP TABLE ")
                            + (FDDLCheckExistence ? QStringLiteral("IF EXISTS ") : QString()) + FSQLTableName
                            + FSeparator + lt);
        }
        TwzColDefs columns;
        ReadSourceColumnDefs(columns);
        const bool sameDialect = columns.Count() > 0 && SameDbDriverFamily(columns.DBDrv(), FTargetDBType);
        QString create = BuildCreateTableSQL(SrcDataset(), sameDialect ? &columns : nullptr,
                                             columns.Count() > 0 ? &columns : nullptr, Mappings(), FTableName,
                                             QString(), FSeparator, FTableDescription, true, true, FTargetDBE,
                                             FTargetDBType, FDDLCheckExistence && !firebird);
        if (FDDLCheckExistence && firebird && !create.isEmpty()) {
            QString statement = create.trimmed();
            if (!FSeparator.trimmed().isEmpty() && statement.endsWith(FSeparator.trimmed()))
                statement.chop(FSeparator.trimmed().size());
            create = firebirdGuarded(statement, FSQLTableName, false, FSeparator, QStringLiteral("\r\n"));
        }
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
            create = trimRight(create);
            // The guarded form ends with its own terminator line.
            if (!create.endsWith(FSeparator) && !(FDDLCheckExistence && firebird))
                create += FSeparator;
            create = trimRight(create) + lt;
            if (FTargetDBType == ddIB || FTargetDBType == ddFB)
                create += QStringLiteral("COMMIT") + FSeparator + lt;
            WriteString(create);
            TStringList more;
            BuildCreateIndexSQL(SrcDataset(), columns.Count() > 0 ? &columns : nullptr, Mappings(), FTableName,
                                QString(), FTableDescription, FSeparator, true, !IsMySql(), !IsMySql(), FTargetDBE,
                                FTargetDBType, more, nullptr);
            for (qsizetype i = 0; i < more.Count(); ++i)
                PutLine(more[i]);
        }
    } else if (rows && FEmptyTable) {
        WriteString((DrvSupportsTruncate(FTargetDBType) ? QStringLiteral("TRUNCATE TABLE ") : QStringLiteral("DELETE FROM "))
                    + FSQLTableName + FSeparator + lt);
    }
    if (sqlServer) {
        if (FIdentityInsert)
            PutLine(QStringLiteral("SET IDENTITY_INSERT ") + FSQLTableName + QStringLiteral(" ON") + FSeparator);
    } else if (FTargetDBType == ddPGSQL && FSQLStatementType == sttCopy) {
        WriteString(QStringLiteral("SET datestyle = 'ISO,DMY';") + lt);
    }
}

void TWZExport2SQL::EndBatch()
{
    if (FBatchCurrentRowCount <= 0)
        return;
    const QString lt = LineTerminator();
    if (FSQLStatementType == sttBatchInsert && FBatchStartTextIntialized) {
        if (FTargetDBType == ddORA)
            WriteString(lt + QStringLiteral("SELECT * FROM dual") + FSeparator + lt);
        else
            WriteString(FSeparator + lt);
    }
    // Only a block this run opened is closed.
    if (FSQLStatementType == sttCopy && FTargetDBType == ddPGSQL && FTransactionStarted)
        WriteString(QStringLiteral("\\.") + lt);
    if (!Parent() && RowsExported() > 0 && DrvNeedsCommit(FTargetDBType)) {
        WriteString(QStringLiteral("COMMIT") + FSeparator + lt);
        if ((FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE) && FSeparator == QLatin1String(";"))
            PutLine(QStringLiteral("--GO"));
    }
    FTransactionStarted = false;
    m_transactionBegun = false;
    FBatchStartTextIntialized = false;
    FBatchCurrentRowCount = 0;
}

void TWZExport2SQL::RestoreRowState()
{
    TWZExport::RestoreRowState();
    FTransactionStarted = m_rowHeads.transactionStarted;
    m_transactionBegun = m_rowHeads.transactionBegun;
    FBatchStartTextIntialized = m_rowHeads.batchStarted;
}

void TWZExport2SQL::WriteFooter()
{
    EndBatch();
    if (FIdentityInsert) {
        PutLine(QStringLiteral("SET IDENTITY_INSERT ") + FSQLTableName + QStringLiteral(" OFF") + FSeparator);
        FIdentityInsert = false;
    }
    FinishTableOutput();
}

void TWZExport2SQL::WriteCellSeparator()
{
    if (FFirstCell) {
        FFirstCell = false;
        return;
    }
    switch (FSQLStatementType) {
    case sttMerge:
    case sttUpdate: WriteString(QLatin1Char(',') + LineTerminator()); break;
    case sttDelete: break;
    case sttCopy: WriteString(QStringLiteral("\t")); break;
    default: WriteString(QStringLiteral(", ")); break;
    }
}

void TWZExport2SQL::WriteRecord(bool KeepBuffered, bool UpdateAggregates)
{
    const TExportLevel saved = ExportLevel();
    SetExportLevel(elCell);
    FFirstCell = true;
    const QString lt = LineTerminator();
    const bool sqlServer = FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE;
    m_rowHeads = {FTransactionStarted, m_transactionBegun, FBatchStartTextIntialized};
    try {
        // A transaction or COPY block is opened at the first row of each
        // commit interval, also without an interval (then it holds all rows).
        // SQLite refuses a COMMIT without a transaction, so its intervals
        // are opened too.
        if ((sqlServer || FTargetDBType == ddSQLite) && !FTransactionStarted && !Parent()) {
            PutLine(QStringLiteral("BEGIN TRANSACTION") + FSeparator);
            FTransactionStarted = true;
        }
        // PostgreSQL's COMMIT closes what BEGIN opened, before any COPY block.
        if ((FTargetDBType == ddPGSQL || FTargetDBType == ddRedshift) && !m_transactionBegun && !Parent()) {
            PutLine(QStringLiteral("BEGIN") + FSeparator);
            m_transactionBegun = true;
        }
        const bool emulateMerge =
            FSQLStatementType == sttMerge && !DrvSupportsMerge(FTargetDBType) && FTargetDBType != ddPGSQL;
        if (emulateMerge) {
            const auto restore = qScopeGuard([this] {
                FSQLStatementType = sttMerge;
                FMergeInsert = false;
            });
            FSQLStatementType = sttUpdate;
            WriteStatement(UpdateAggregates);
            if (Parent())
                WriteString(QStringLiteral("<wzExportRowBreak>"));
            FFirstCell = true;
            FSQLStatementType = sttInsert;
            FMergeInsert = true;
            if (!Parent() && !IsMySql())
                WriteString(QStringLiteral("/*"));
            WriteStatement(UpdateAggregates);
            if (!Parent() && !IsMySql())
                WriteString(QStringLiteral("*/"));
            WriteString(lt);
            SetRowsExported(RowsExported() - 1); // the record was counted twice
        } else if (FSQLStatementType == sttCopy) {
            if (!FTransactionStarted && !Parent()) {
                QStringList names;
                for (int i : ColumnMappings())
                    names << QuotedColumn(Mappings()->GetItem(i)->TrgFieldName());
                WriteString((RowsExported() > 0 ? lt : QString()) + QStringLiteral("COPY ") + FSQLTableName
                            + QLatin1Char('(') + lt + names.join(QStringLiteral(", ")) + lt
                            + QStringLiteral(") FROM STDIN") + FSeparator + lt);
                FTransactionStarted = true;
            }
            TWZExport::WriteRecord(true, UpdateAggregates);
            PutLine(QString());
        } else {
            if (FSQLStatementType == sttBatchInsert) {
                if (!FBatchStartTextIntialized) {
                    WriteString((FTargetDBType == ddORA ? QStringLiteral("INSERT ALL")
                                                        : QString(QStringLiteral("INSERT INTO ") + FSQLTableName
                                                                  + QLatin1Char('(') + FFieldList
                                                                  + QStringLiteral(") VALUES")))
                                + lt);
                    FBatchStartTextIntialized = true;
                } else if (FBatchCurrentRowCount > 0) {
                    WriteString(FTargetDBType == ddORA ? lt : QString(QLatin1Char(',') + lt));
                }
            }
            WriteStatement(UpdateAggregates);
        }
        ++FBatchCurrentRowCount;
        if (FCommitInterval > 0 && RowsExported() % FCommitInterval == 0)
            EndBatch();
    } catch (...) {
        SetExportLevel(saved);
        throw;
    }
    SetExportLevel(saved);
    FinishRecordOutput(KeepBuffered && ErrorHandlingType() != ehtIgnore && ErrorHandlingType() != ehtPrompt);
}

QString TWZExport2SQL::KeyConditions()
{
    if (FKeyFields.isEmpty())
        return QStringLiteral("t.<no key field> = ?");
    QStringList conditions;
    for (const QString &key : std::as_const(FKeyFields)) {
        const int index = Mappings()->IndexOfTrgName(key);
        if (index < 0) {
            conditions << QStringLiteral("t.<wrong key field> = ?");
            continue;
        }
        const TFieldMapping *m = Mappings()->GetItem(index);
        const QString name = QuotedColumn(m->TrgFieldName());
        QString value;
        if (FUseParameterizedQueries)
            value = m->SrcIsExpression() ? QStringLiteral("{{{vez_expr%1}}}").arg(index)
                                         : QStringLiteral("{{{") + m->SrcFieldName() + QStringLiteral("}}}");
        else
            value = GetValueLiteral(m->SrcIsExpression() ? nullptr : CellField(MappingGridColumn(index), index), index,
                                    false);
        if (value == QLatin1String("null"))
            conditions << QStringLiteral("t.") + name + QStringLiteral(" IS null");
        else
            conditions << QStringLiteral("t.") + name + QStringLiteral(" = ") + value;
    }
    return conditions.join(QStringLiteral(" AND "));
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

void TWZExport2SQL::WriteStatement(bool UpdateAggregates)
{
    const QString lt = LineTerminator();
    switch (FSQLStatementType) {
    case sttInsert:
        WriteString(QStringLiteral("INSERT ") + (FMergeInsert && IsMySql() ? QStringLiteral("IGNORE ") : QString())
                    + QStringLiteral("INTO ") + FSQLTableName + QLatin1Char('(') + FFieldList
                    + QStringLiteral(") VALUES ("));
        break;
    case sttBatchInsert:
        WriteString(FTargetDBType == ddORA ? QString(QStringLiteral("INTO ") + FSQLTableName + QLatin1Char('(')
                                                     + FFieldList + QStringLiteral(") VALUES ("))
                                           : QStringLiteral("("));
        break;
    case sttUpdate:
        WriteString(QStringLiteral("UPDATE ") + FSQLTableName + QStringLiteral(" t") + lt + QStringLiteral("SET") + lt);
        break;
    case sttDelete:
        WriteString(QStringLiteral("DELETE FROM ") + FSQLTableName + QStringLiteral(" t"));
        break;
    case sttMerge:
        if (FTargetDBType == ddPGSQL)
            WriteString(QStringLiteral("INSERT INTO ") + FSQLTableName + QStringLiteral(" AS t (") + FFieldList
                        + QLatin1Char(')') + lt + QStringLiteral("SELECT") + lt);
        else
            WriteString(QStringLiteral("MERGE INTO ") + FSQLTableName + QStringLiteral(" t") + lt
                        + QStringLiteral("USING (") + lt + QStringLiteral("  SELECT") + lt);
        break;
    default:
        break;
    }
    TWZExport::WriteRecord(true, UpdateAggregates);
    switch (FSQLStatementType) {
    case sttInsert:
        WriteString(QLatin1Char(')') + FSeparator + (FMergeInsert ? QString() : lt));
        break;
    case sttBatchInsert:
        WriteString(QStringLiteral(")"));
        break;
    case sttUpdate:
        WriteString(lt + QStringLiteral("WHERE ") + KeyConditions() + FSeparator + lt);
        break;
    case sttDelete:
        WriteString(QStringLiteral(" WHERE ") + KeyConditions() + FSeparator + lt);
        break;
    case sttMerge:
        WriteString(MergeTail());
        break;
    default:
        break;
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
    if (m->TrgFieldName().isEmpty() || FSQLStatementType == sttDelete)
        return;
    if (FSQLStatementType == sttUpdate && IsKeyField(m->TrgFieldName()))
        return;
    WriteCellSeparator();
    const TField *field = m->SrcIsExpression() || Totals ? nullptr : CellField(GridColumn, MappingIndex);
    const QString value = GetValueLiteral(field, MappingIndex, true);
    switch (FSQLStatementType) {
    case sttMerge:
        WriteString(QStringLiteral("  ") + value + QStringLiteral(" AS ") + MergeAlias(m->TrgFieldName()));
        break;
    case sttUpdate: {
        QString name = QuotedColumn(m->TrgFieldName());
        if (FTargetDBType == ddSQL && IsEnclosedInChar(name, QLatin1Char('"')))
            name = FSQLTableName + QLatin1Char('.') + name;
        WriteString(QStringLiteral("  ") + name + QStringLiteral(" = ") + value);
        break;
    }
    default:
        WriteString(value);
        break;
    }
    if (Mappings()->HasTargetFiles() && !FUseParameterizedQueries) {
        QString fileName;
        WriteFieldFile(GridColumn, MappingIndex, fileName);
    }
}

QString TWZExport2SQL::GetValueLiteral(const TField *Field, int MappingIndex, bool FromCellParams)
{
    if (FUseParameterizedQueries)
        return Field ? QStringLiteral("{{{") + Field->FieldName() + QStringLiteral("}}}")
                     : QStringLiteral("{{{vez_expr%1}}}").arg(MappingIndex);
    const bool copy = FSQLStatementType == sttCopy;
    const QString null = copy ? QStringLiteral("\\N") : QStringLiteral("null");
    const TFieldMapping *m = Mappings()->GetItem(MappingIndex);
    TFieldType type = Field ? Field->DataType() : m->SrcFieldType();
    if (Field && Field->IsNull() && !IsAsciiTableDataset(SrcDataset()))
        return null;
    if ((IsMemoDataType(type) && !IncludeMemo()) || IsBinaryDataType(type))
        return null;
    QString text;
    if (FromCellParams) {
        const TDBGridCellParams &p = CellParams();
        text = ExactFloatText(Field, p.Text);
        if (type == ftUnknown)
            type = p.DataType;
        if (p.IsNull)
            return null;
    } else {
        text = ExactFloatText(Field, GetFieldText(Field, MappingIndex));
    }
    const QChar nul(0);
    // The name of the cell in a message: the row of the source and the
    // column of the target.
    const auto cellName = [&] { return QStringLiteral("Row %1, column %2").arg(SourceRowNo()).arg(m->TrgFieldName()); };
    const auto quotedPiece = [&](QString value) -> QString {
        // PostgreSQL's texts cannot hold a NUL character in any spelling.
        if ((FTargetDBType == ddPGSQL || FTargetDBType == ddRedshift) && value.contains(nul))
            throw EDatabaseError(cellName()
                                 + QStringLiteral(": the text holds a NUL character, which a "
                                                  "PostgreSQL text cannot hold."));
        if (copy)
            return copyEscaped(value);
        // MySQL reads a backslash in a string as an escape. Its client drops
        // a carriage return before a line feed of the script, so both are
        // written as escapes and no line end stays inside a literal; its
        // client stops at a NUL byte, which goes as \0.
        if (IsMySql()) {
            value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
            value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
            value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            value.replace(nul, QStringLiteral("\\0"));
        }
        // The SQLite shell reads a carriage return inside a literal as part
        // of a line end and drops it, and ends a line at a NUL byte. Such a
        // text is written as its UTF-8 bytes: one expression however many
        // lines it has (a chain of char(13) pieces is refused past a
        // thousand).
        if (FTargetDBType == ddSQLite && (value.contains(QLatin1Char('\r')) || value.contains(nul)))
            return QStringLiteral("CAST(X'") + QString::fromLatin1(value.toUtf8().toHex().toUpper())
                   + QStringLiteral("' AS TEXT)");
        const bool firebird = FTargetDBType == ddFB || FTargetDBType == ddIB;
        QString literal = QLatin1Char('\'') + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        // Firebird's and Oracle's script tools read line ends inside a
        // literal as their own line ends (Oracle's ends a statement at an
        // empty line); they are spelt out so the value stays as it was. So
        // is a NUL, at which the tools end the line.
        if ((firebird || FTargetDBType == ddORA)
            && (literal.contains(QLatin1Char('\r')) || literal.contains(QLatin1Char('\n')) || literal.contains(nul))) {
            const QString chr = FTargetDBType == ddORA ? QStringLiteral("CHR") : QStringLiteral("ASCII_CHAR");
            literal.replace(QLatin1Char('\r'), QStringLiteral("' || ") + chr + QStringLiteral("(13) || '"));
            literal.replace(QLatin1Char('\n'), QStringLiteral("' || ") + chr + QStringLiteral("(10) || '"));
            literal.replace(nul, QStringLiteral("' || ") + chr + QStringLiteral("(0) || '"));
        }
        // SQL Server's script tools end a batch at a line that is only GO,
        // even inside a literal; a value's line ends are spelt out, so no
        // line of the value starts a line of the script. A NUL goes the
        // same way.
        if ((FTargetDBType == ddMSSQL || FTargetDBType == ddMSSQLCE)
            && (literal.contains(QLatin1Char('\r')) || literal.contains(QLatin1Char('\n')) || literal.contains(nul))) {
            literal.replace(QLatin1Char('\r'), QStringLiteral("' + CHAR(13) + '"));
            literal.replace(QLatin1Char('\n'), QStringLiteral("' + CHAR(10) + '"));
            literal.replace(nul, QStringLiteral("' + CHAR(0) + '"));
            // Pieces that are no large type join to at most 8000 bytes, the
            // rest cut off; a long value starts from a large type.
            if (FTargetDBType == ddMSSQL && value.size() > 2000)
                literal.prepend(QStringLiteral("CAST('' AS NVARCHAR(MAX)) + "));
        }
        return literal;
    };
    const auto quoted = [&](const QString &value) -> QString {
        if ((FTargetDBType == ddFB || FTargetDBType == ddIB) && !copy && value.size() > kFirebirdPieceLength) {
            QStringList pieces = firebirdPieces(value);
            for (QString &piece : pieces)
                piece = quotedPiece(piece);
            return pieces.join(QStringLiteral(" || "));
        }
        return quotedPiece(value);
    };
    // A value written without quotes must read as a number, else it could
    // change the statement.
    const auto bare = [&](const QString &value) -> QString {
        const bool firebird = FTargetDBType == ddFB || FTargetDBType == ddIB;
        if (firebird && IsNumericDataType(type)) {
            // Only finite numbers have a Firebird literal; a text such as NaN
            // or INF would fail at the server.
            if (value.trimmed().isEmpty())
                return null;
            const QString number = IsNumberText(value, true) ? firebirdNumber(value) : QString();
            if (number.isEmpty())
                throw EDatabaseError(cellName()
                                     + QStringLiteral(": \"%1\" is no number Firebird can hold.").arg(value));
            return number;
        }
        return IsNumberText(value, true) ? value : quoted(value);
    };

    if (type == ftBoolean && !text.isEmpty()) {
        if (FTargetDBType == ddDBASE)
            return bare(text);
        const QString first = text.left(1);
        const bool isTrue = first.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
        switch (FTargetDBType) {
        case ddACCESS:
        case ddPGSQL:
        case ddRedshift: return isTrue ? QStringLiteral("true") : QStringLiteral("false");
        case ddFB:
            // Its BOOLEAN columns refuse a letter.
            return isTrue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case ddMSSQL:
        case ddMSSQLCE:
        case ddMYSQL:
        case ddMariaDB:
        case ddSYBASE:
        case ddINFORMIX:
        case ddDB2:
        case ddSQLite: // a letter would be stored as text, and "F" read as true
            return isTrue ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return quoted(first);
        }
    }
    if (IsDateTimeDataType(type)) {
        const TDateTime value = Field ? Field->AsDateTime() : StrToDateTime(text);
        if (!copy) {
            // The dialects with a plain date-time literal would give a time
            // column the day 1899-12-30 with it, which a time column does
            // not read back.
            int hour = 0, minute = 0, second = 0, msec = 0;
            DecodeTime(value, hour, minute, second, msec);
            const bool milliseconds = msec != 0;
            if (type == ftTime
                && (plainDateTimeLiteral(FTargetDBType) || FTargetDBType == ddPGSQL || FTargetDBType == ddRedshift))
                return QLatin1Char('\'')
                       + FormatDateTime(milliseconds ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss"),
                                        value, literalSettings())
                       + QLatin1Char('\'');
            // Milliseconds are kept where the literal is the plain ISO text,
            // and in the dialects whose columns hold them.
            if (milliseconds && type != ftDate && plainDateTimeLiteral(FTargetDBType))
                return QLatin1Char('\'')
                       + FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), value, literalSettings())
                       + QLatin1Char('\'');
            const QString fraction = millisecondLiteral(type, FTargetDBType, value);
            return fraction.isEmpty() ? DateTimeToSQLLiteral(type, FTargetDBType, value) : fraction;
        }
        const FormatSettings fs = literalSettings();
        int hour = 0, minute = 0, second = 0, msec = 0;
        DecodeTime(value, hour, minute, second, msec);
        switch (type) {
        case ftDate: return FormatDateTime(QStringLiteral("DD/MM/YYYY"), value, fs);
        case ftTime:
            return FormatDateTime(msec ? QStringLiteral("hh:nn:ss.zzz") : QStringLiteral("hh:nn:ss"), value, fs);
        case ftTimeStamp:
        case ftOraTimeStamp: return FormatDateTime(QStringLiteral("DD/MM/YYYY hh:nn:ss.zzz"), value, fs);
        default:
            return FormatDateTime(msec ? QStringLiteral("DD/MM/YYYY hh:nn:ss.zzz")
                                       : QStringLiteral("DD/MM/YYYY hh:nn:ss"),
                                  value, fs);
        }
    }
    if (isQuotedType(type))
        return quoted(text);
    return bare(text);
}

} // namespace tabulix
