#include "wzcommon/dataaccess/WZTblUtilsDDL.h"

#include "platform/data/DataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dataexport/wzFieldMappings.h"
#include "wzcommon/dialects/WZTblUtilsObjectName.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/dialects/wzUtils_PGSQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzDialectCaps.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace tabulix {

namespace {

QString marker()
{
    return QString::fromUtf16(CopyFromSourceMarker);
}

// The target table as the statements write it, and the file extension that
// decides how the file tables' local SQL qualifies its column names.
struct TargetTable {
    QString quoted;
    QString ext;
};

TargetTable targetTable(const QString &TableName, const QString &Schema, TDBDrv Drv, TDbEngine Engine)
{
    const QString bare = IsDoubleQuoted(TableName) ? TableName.mid(1, TableName.size() - 2) : TableName;
    const QString suffix = QFileInfo(bare).suffix();
    TargetTable t;
    t.ext = suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
    t.quoted = QuoteDBObjectName(QStringLiteral("TABLE"), TableName, Schema, Drv, Engine);
    return t;
}

bool isBdeTable(const TDataSet *DataSet)
{
    return DataSet && IsTableDataset(DataSet) && GetDatasetEngine(DataSet) == grwBDE;
}

// The comment of the source column Name, or empty.
QString sourceComment(const TwzColDefs *ColDefs, const QString &Name)
{
    if (!ColDefs)
        return QString();
    const TwzColDef *def = ColDefs->ColDefByName(Name);
    return def ? def->Comment() : QString();
}

// Puts the source comment, as a string literal, where a column text holds
// the marker. A marker already inside a literal ('<copy_from_source>', as a
// built MySQL comment clause writes it) is replaced with its quotes, so that
// the literal is not quoted twice; letter case of the marker does not matter.
QString fillCommentMarker(const QString &Text, const QString &Comment, TDBDrv Drv)
{
    const QString quotedMarker = u'\'' + marker() + u'\'';
    qsizetype at = Text.indexOf(quotedMarker, 0, Qt::CaseInsensitive);
    qsizetype length = quotedMarker.size();
    if (at < 0) {
        at = Text.indexOf(marker(), 0, Qt::CaseInsensitive);
        length = marker().size();
    }
    if (at < 0)
        return Text;
    QString result = Text;
    return result.replace(at, length, SQLLiteral(Comment, Drv));
}

// Swaps in the statement's target for the mappings' own while their column
// texts are built, so that a text built on demand is in the statement's
// dialect; the mappings get their target back afterwards.
class TargetOverride {
public:
    TargetOverride(TFieldMappings *Mappings, TDbEngine Engine, TDBDrv Drv)
        : m_mappings(Mappings)
    {
        if (!m_mappings)
            return;
        m_engine = m_mappings->TargetDBE();
        m_drv = m_mappings->TargetDbDrv();
        m_mappings->SetTargetDBE(Engine);
        m_mappings->SetTargetDbDrv(Drv);
    }
    ~TargetOverride()
    {
        if (!m_mappings)
            return;
        m_mappings->SetTargetDBE(m_engine);
        m_mappings->SetTargetDbDrv(m_drv);
    }
    TargetOverride(const TargetOverride &) = delete;
    TargetOverride &operator=(const TargetOverride &) = delete;

private:
    TFieldMappings *m_mappings;
    TDbEngine m_engine = grwUnknown;
    TDBDrv m_drv = ddUnknown;
};

// The target name of the mapping fed by the source field Name, or Name
// itself when no mapping is.
QString mappedName(const TFieldMappings *Mappings, const QString &Name)
{
    if (!Mappings)
        return Name;
    const int index = Mappings->IndexOfSrcName(Name);
    if (index < 0)
        return Name;
    const QString target = Mappings->GetItem(index)->TrgFieldName();
    return target.trimmed().isEmpty() ? Name : target;
}

// A column name as its own dialect writes it, without that dialect's
// quotes: the target quotes it again in its own way where it must.
QString bareColumnName(const QString &Name, TDBDrv Drv, TDbEngine Engine)
{
    const int style = DrvIdentifierQuoteStyle(Drv, Engine != grwADO);
    return IsQuotedIdentifier(Name, style) ? UnquoteByStyle(Name, style) : Name;
}

// The varying char kinds, the ones a target column gets a default size for.
bool isVaryingCharType(TFieldType Type)
{
    return Type == ftString || Type == ftWideString;
}

// The column a mapping's target takes its attributes from, built as the
// mapping's own target attributes say (an expression has no source column).
void columnFromTargetAttributes(const TFieldMapping &Mapping, TwzColDef &Column)
{
    Column.SetDataType(Mapping.TrgFieldType());
    Column.SetSQLType(Mapping.TrgFieldSQLType());
    Column.SetSize(Mapping.TrgFieldSize());
    Column.SetScale(Mapping.TrgFieldScale());
    Column.SetRequired(Mapping.TrgFieldNotNull());
    Column.SetDefaultValue(Mapping.TrgFieldDefaultValue());
    Column.SetComment(Mapping.TrgFieldDescription());
    Column.SetComputed(Mapping.TrgFieldComputed());
    Column.SetComputedStored(Mapping.TrgFieldComputedStored());
    Column.SetCharset(Mapping.TrgFieldCharset());
    Column.SetCollation(Mapping.TrgFieldCollation());
    Column.SetIdentityType(Mapping.TrgFieldIdentityType());
    Column.SetIdentityParams(Mapping.TrgFieldIdentityParams());
}

// The source column definition of a mapping: by its source name first,
// then, as older mapping sets named their columns, by its target name; both
// sides unquoted by their own dialect's style.
TwzColDef *sourceColumnOf(const TFieldMapping &Mapping, const TwzColDefs *ColDefs, TDBDrv TargetDrv,
                          TDbEngine TargetEngine)
{
    if (!ColDefs)
        return nullptr;
    const int sourceStyle = DrvIdentifierQuoteStyle(ColDefs->DBDrv(), TargetEngine != grwADO);
    const int targetStyle = DrvIdentifierQuoteStyle(TargetDrv, TargetEngine != grwADO);
    auto find = [&](const QString &name) -> TwzColDef * {
        if (name.trimmed().isEmpty())
            return nullptr;
        for (int i = 0; i < ColDefs->Count(); ++i) {
            TwzColDef *def = ColDefs->Items(i);
            if (UnquoteByStyle(def->Name(), sourceStyle).compare(name, Qt::CaseInsensitive) == 0)
                return def;
        }
        return nullptr;
    };
    if (TwzColDef *def = find(UnquoteDouble(UnquoteByStyle(Mapping.SrcFieldName(), sourceStyle))))
        return def;
    return find(UnquoteByStyle(Mapping.TrgFieldName(), targetStyle));
}

bool isAllowedNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'#' || u == u'$' || u == u'&' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z')
           || (u >= u'A' && u <= u'Z');
}

bool hasMixedCase(const QString &Text)
{
    return Text != Text.toLower() && Text != Text.toUpper();
}

// Whether a character the dialect does not take in a name is replaced (true)
// or the name quoted instead (false).
bool replacesForbiddenChar(QChar c, TDBDrv Drv, TDbEngine Engine, int MaxLength)
{
    if (Drv == ddDBASESimple)
        return true;
    if (Engine != grwADO)
        return false;
    if (c == u'|' && (Drv == ddPDOX || Drv == ddTXT || Drv == ddACCESS || Drv == ddExcel || Drv == ddFoxPro))
        return true;
    return Drv == ddDBASE && MaxLength == 10;
}

// True when any mapping but Skip has exactly the target name Name.
bool targetNameTaken(const TFieldMappings &Mappings, int Skip, const QString &Name)
{
    for (int i = 0; i < Mappings.Count(); ++i) {
        if (i != Skip && Mappings.GetItem(i)->TrgFieldName() == Name)
            return true;
    }
    return false;
}

// The part of an SQL or table dataset's connection: a new query for the
// MySQL column definitions, null where the dataset has no connection.
std::unique_ptr<TSQLQuery> queryLike(const TDataSet *DataSet)
{
    if (!DataSet)
        return nullptr;
    try {
        return CreateQueryLikeDataset(DataSet);
    } catch (const Exception &) {
        // Ignored: a connection that cannot take another query gives none, as a dataset without a connection does.
        return nullptr;
    }
}

QString columnCommentStatement(const TFieldMapping &Mapping, const QString &Comment, const TargetTable &Table,
                               const QString &Terminator, TDBDrv Drv, TDbEngine Engine, TDataSet *TargetDataSet,
                               TDataSet *MySQLDataSet)
{
    const QString column = Mapping.TrgFieldName();
    switch (Drv) {
    case ddPGSQL:
    case ddRedshift:
    case ddORA:
        return QStringLiteral("COMMENT ON COLUMN ") + Table.quoted + u'.'
               + QuoteIdentifierIfNeeded(column, Table.quoted, QString(), Drv, grwUnknown) + QStringLiteral(" IS ")
               + SQLLiteral(Comment, Drv) + Terminator;
    case ddMSSQL:
        // The extended property names the column itself, not its quoted form.
        return MSSQLColumnCommentSQL(Table.quoted, QString(), QString(),
                                     UnquoteByStyle(column, DrvIdentifierQuoteStyle(Drv, Engine != grwADO)), Comment,
                                     Terminator, TargetDataSet, false, false);
    case ddMYSQL: {
        const QString quotedColumn = QuoteIdentifierIfNeeded(column, QString(), QString(), Drv, Engine);
        // MODIFY restates the whole column: the server's definition where the
        // column stands already, otherwise (the table is made by the same
        // script) the definition the mapping gives it.
        if (MySQLDataSet
            && !MySQLGetColumnDefs(MySQLDataSet, Table.quoted, QString(), UnquoteBackticks(column), QString(), nullptr,
                                   false, nullptr)
                    .trimmed()
                    .isEmpty())
            return MySQLColumnCommentSQL(Table.quoted, QString(), QString(), UnquoteBackticks(column), Comment,
                                         Terminator, MySQLDataSet);
        QString definition = fillCommentMarker(Mapping.TrgSQLSpecification(), Comment, Drv);
        // A text built from the mapping holds the comment already.
        const QString clause = QStringLiteral(" COMMENT ") + SQLLiteral(Comment, Drv);
        if (!definition.contains(clause))
            definition += clause;
        return QStringLiteral("ALTER TABLE ") + Table.quoted + QStringLiteral(" MODIFY ") + quotedColumn + u' '
               + definition + Terminator;
    }
    default:
        return QString();
    }
}

} // namespace

// ---- CREATE TABLE -----------------------------------------------------------

QString BuildCreateTableSQL(TDataSet *SrcDataSet, TwzColDefs *SrcColDefs, TwzColDefs *CommentColDefs,
                            TFieldMappings *FieldMappings, const QString &TableName, const QString &Schema,
                            const QString &Terminator, const QString &TableComment, bool ReadFieldDefs,
                            bool PrimaryKey, TDbEngine TargetEngine, TDBDrv TargetDrv, bool IfNotExists)
{
    TDBDrv drv = TargetDrv;
    const TargetTable table = targetTable(TableName, Schema, drv, TargetEngine);

    QString sql = QStringLiteral("CREATE TABLE");
    if (IfNotExists)
        sql += QStringLiteral(" IF NOT EXISTS");
    sql += u' ' + table.quoted + QStringLiteral(" (");

    if (ReadFieldDefs && SrcDataSet && IsTableDataset(SrcDataSet)) {
        const TDbEngine sourceEngine = GetDatasetEngine(SrcDataSet);
        if (sourceEngine == grwFireDAC || sourceEngine == grwADO || sourceEngine == grwBDE)
            SrcDataSet->FieldDefsUpdate();
        // The file tables' own SQL writes a Paradox or dBase table by the
        // file's kind. The alias table keeps no index definitions to update.
        if (sourceEngine == grwBDE && PrimaryKey && TargetEngine == grwBDE && drv == ddSQL)
            drv = table.ext == QLatin1String(".dbf") ? ddDBASE : ddPDOX;
    }

    auto quoteColumn = [&](const QString &name) {
        return drv == ddUnknown ? name : QuoteIdentifierIfNeeded(name, table.quoted, table.ext, drv, TargetEngine);
    };
    auto addColumn = [&](const QString &name, const QString &type) {
        sql += QStringView(ScriptLineBreak) + QStringLiteral("  ") + name + u' ' + type + u',';
    };

    QStringList primaryKey;
    QString identityStart;
    auto noteIdentity = [&](const QString &identityType, const QString &identityParams) {
        if (drv == ddMYSQL && identityStart.isEmpty() && !identityType.isEmpty() && !identityParams.isEmpty())
            identityStart = GetSequenceOption(identityParams, QStringLiteral("START"));
    };

    if (FieldMappings && FieldMappings->Count() > 0) {
        InitFieldMappingTargetTypes(FieldMappings, SrcDataSet, SrcColDefs, false, TargetEngine, drv, fmbAuto);
        const TargetOverride target(FieldMappings, TargetEngine, drv);
        for (int i = 0; i < FieldMappings->Count(); ++i) {
            const TFieldMapping *mapping = FieldMappings->GetItem(i);
            if (mapping->TrgFieldName().trimmed().isEmpty())
                continue;
            const QString name = quoteColumn(mapping->TrgFieldName());
            QString line = QStringView(ScriptLineBreak) + QStringLiteral("  ") + name + u' '
                           + mapping->TrgSQLSpecification() + u',';
            if (line.contains(marker(), Qt::CaseInsensitive))
                line = fillCommentMarker(line, sourceComment(CommentColDefs, mapping->SrcFieldName()), drv);
            sql += line;
            if (mapping->TrgPrimaryKey())
                primaryKey << name;
            noteIdentity(mapping->TrgFieldIdentityType(), mapping->TrgFieldIdentityParams());
        }
    } else if (SrcDataSet) {
        if (SrcDataSet->FieldDefs().Count() == 0 && !SrcDataSet->Active())
            SrcDataSet->FieldDefsUpdate();
        const TFieldDefs &defs = SrcDataSet->FieldDefs();
        for (int i = 0; i < defs.Count(); ++i)
            addColumn(quoteColumn(defs[i].Name), GetColumnTypeSQL(&defs[i], nullptr, TargetEngine, drv, false, ddUnknown));
    } else if (SrcColDefs) {
        // Columns read in another dialect keep only what the target can
        // take: the type is mapped, character sets, collations and identity
        // stay within one dialect.
        const TDBDrv sourceDrv = SrcColDefs->DBDrv();
        const bool sameDialect = sourceDrv == ddUnknown || sourceDrv == drv;
        for (int i = 0; i < SrcColDefs->Count(); ++i) {
            TwzColDef *def = SrcColDefs->Items(i);
            addColumn(quoteColumn(bareColumnName(def->Name(), sourceDrv, TargetEngine)),
                      GetColumnTypeSQL(nullptr, def, TargetEngine, drv, false, sourceDrv));
            if (sameDialect)
                noteIdentity(def->IdentityType(), def->IdentityParams());
        }
    }

    // The key of the source table where the mappings name none. The alias
    // table keeps no index definitions, so a file table's primary index
    // gives nothing; the column definitions give the key of the others.
    if (PrimaryKey && primaryKey.isEmpty() && SrcColDefs
        && !(TargetEngine == grwBDE && (drv == ddDBASE || drv == ddPDOX) && isBdeTable(SrcDataSet))) {
        for (int i = 0; i < SrcColDefs->Count(); ++i) {
            const TwzColDef *def = SrcColDefs->Items(i);
            if (def->PrimaryFlag())
                primaryKey << quoteColumn(
                    mappedName(FieldMappings, bareColumnName(def->Name(), SrcColDefs->DBDrv(), TargetEngine)));
        }
    }

    if (sql.endsWith(u','))
        sql.chop(1);
    if (!primaryKey.isEmpty())
        sql += u',' + QStringView(ScriptLineBreak) + QStringLiteral("  PRIMARY KEY (")
               + primaryKey.join(QStringLiteral(", ")) + u')';
    sql += QStringView(ScriptLineBreak) + u')';

    if (drv == ddMYSQL) {
        if (!identityStart.isEmpty())
            sql += QStringLiteral(" AUTO_INCREMENT=") + identityStart;
        if (!TableComment.isEmpty())
            sql += QStringLiteral(" COMMENT=") + SQLLiteral(TableComment, drv);
    }
    return sql + Terminator + QStringView(ScriptLineBreak);
}

// ---- indexes and comments ---------------------------------------------------

int BuildCreateIndexSQL(TDataSet *SrcDataSet, TwzColDefs *SrcColDefs, TFieldMappings *FieldMappings,
                        const QString &TableName, const QString &Schema, const QString &TableComment,
                        const QString &Terminator, bool Indexes, bool TableCommentFlag, bool ColumnComments,
                        TDbEngine TargetEngine, TDBDrv TargetDrv, TStrings &List, TDataSet *TargetDataSet)
{
    const TargetTable table = targetTable(TableName, Schema, TargetDrv, TargetEngine);
    int added = 0;
    auto add = [&](const QString &statement) {
        if (statement.isEmpty())
            return;
        List.Add(statement);
        ++added;
    };

    // Secondary indexes come only from the file tables' index definitions,
    // which the alias table does not keep: a BDE source gives none.
    Q_UNUSED(Indexes);

    if (TableCommentFlag && !TableComment.isEmpty() && DrvSupportsTableComments(TargetDrv)) {
        switch (TargetDrv) {
        case ddPGSQL:
        case ddRedshift:
            add(PGCommentSQL(table.quoted, QString(), QString(), QStringLiteral("TABLE"), TableComment, Terminator));
            break;
        case ddORA:
            add(OraTableCommentSQL(table.quoted, QString(), QString(), TableComment, Terminator));
            break;
        case ddMSSQL:
            add(MSSQLTableCommentSQL(table.quoted, QString(), QString(), TableComment, Terminator, TargetDataSet, false,
                                     false));
            break;
        case ddMYSQL:
            add(MySQLTableCommentSQL(table.quoted, QString(), QString(), TableComment, Terminator));
            break;
        default:
            break;
        }
    }

    if (ColumnComments && DrvSupportsColumnComments(TargetDrv) && FieldMappings && FieldMappings->Count() > 0) {
        const TargetOverride target(FieldMappings, TargetEngine, TargetDrv);
        // MySQL restates a column to comment it; its definition is read on
        // the target connection, or on one like the source's.
        std::unique_ptr<TSQLQuery> ownQuery;
        TDataSet *mysqlDataSet = TargetDataSet;
        if (TargetDrv == ddMYSQL && !mysqlDataSet) {
            ownQuery = queryLike(SrcDataSet);
            mysqlDataSet = ownQuery.get();
        }
        for (int i = 0; i < FieldMappings->Count(); ++i) {
            const TFieldMapping *mapping = FieldMappings->GetItem(i);
            if (mapping->TrgFieldName().trimmed().isEmpty())
                continue;
            QString comment = mapping->TrgFieldDescription();
            if (comment.trimmed().compare(marker(), Qt::CaseInsensitive) == 0)
                comment = sourceComment(SrcColDefs, mapping->SrcFieldName());
            if (comment.isEmpty())
                continue;
            add(columnCommentStatement(*mapping, comment, table, Terminator, TargetDrv, TargetEngine, TargetDataSet,
                                       mysqlDataSet));
        }
    }
    return added;
}

// ---- target types -----------------------------------------------------------

void InitFieldMappingTargetTypes(TFieldMappings *FieldMappings, TDataSet *SrcDataSet, TwzColDefs *SrcColDefs,
                                 bool ReadFieldDefs, TDbEngine TargetEngine, TDBDrv TargetDrv,
                                 TFieldMappingsTargetBuilding DefaultBuilding)
{
    if (!FieldMappings || FieldMappings->TargetTypesInitialized())
        return;
    if (ReadFieldDefs && isBdeTable(SrcDataSet))
        SrcDataSet->FieldDefsUpdate();
    if (!FieldMappings->Checked())
        NormalizeFieldMappingTargetNames(FieldMappings, TargetDrv, TargetEngine, DefaultBuilding);

    const TDBDrv sourceDrv = SrcColDefs ? SrcColDefs->DBDrv() : ddUnknown;
    const bool sameDialect = SrcColDefs && sourceDrv == TargetDrv;
    for (int i = 0; i < FieldMappings->Count(); ++i) {
        TFieldMapping *mapping = FieldMappings->GetItem(i);
        TwzColDef column;
        if (mapping->SrcIsExpression()) {
            if (mapping->SrcFieldType() == ftUnknown && mapping->TrgFieldType() != ftUnknown) {
                columnFromTargetAttributes(*mapping, column);
            } else {
                if (!mapping->TrgFieldSQLType().isEmpty()) {
                    columnFromTargetAttributes(*mapping, column);
                    column.SetDataType(FieldTypeFromSQLType(mapping->TrgFieldSQLType(), TargetDrv));
                } else {
                    column.SetDataType(mapping->SrcFieldType());
                }
                if (isVaryingCharType(column.DataType()) && column.Size() <= 0)
                    column.SetSize(254);
            }
        } else if (TwzColDef *source = sourceColumnOf(*mapping, SrcColDefs, TargetDrv, TargetEngine)) {
            // Converted also without a source dataset: a column read in
            // another dialect keeps no text the target cannot run.
            column.Assign(source);
            GetColumnTypeSQL(nullptr, &column, TargetEngine, TargetDrv, true, sourceDrv);
        } else if (SrcDataSet) {
            const int index = IndexOfFieldDefUnquoted(SrcDataSet, mapping->SrcFieldName());
            if (index < 0)
                continue;
            GetColumnTypeSQL(&SrcDataSet->FieldDefs()[index], &column, TargetEngine, TargetDrv, true, ddUnknown);
        } else {
            // Nothing describes the source column: the mapping keeps the
            // target attributes it has.
            continue;
        }

        mapping->SetTrgFieldType(column.DataType());
        mapping->SetTrgFieldSQLType(column.SQLType());
        mapping->SetTrgFieldSize(column.Size());
        mapping->SetTrgFieldScale(column.Scale());
        mapping->SetTrgFieldNotNull(column.Required());
        mapping->SetTrgFieldDefaultValue(column.DefaultValue());
        mapping->SetTrgFieldDescription(column.Comment());
        if (sameDialect) {
            mapping->SetTrgFieldCharset(column.Charset());
            mapping->SetTrgFieldCollation(column.Collation());
            mapping->SetTrgFieldIdentityType(column.IdentityType());
            mapping->SetTrgFieldIdentityParams(column.IdentityParams());
            mapping->SetTrgFieldComputed(column.Computed());
            mapping->SetTrgFieldComputedStored(column.ComputedStored());
        }
        mapping->SetTrgSQLSpecification(column.SQLTypeFull());
    }
    FieldMappings->SetTargetTypesInitialized(true);
}

// ---- target names -----------------------------------------------------------

void NormalizeFieldMappingTargetNames(TFieldMappings *FieldMappings, TDBDrv TargetDrv, TDbEngine TargetEngine,
                                      TFieldMappingsTargetBuilding DefaultBuilding)
{
    if (!FieldMappings || FieldMappings->Count() == 0 || TargetDrv == ddUnknown)
        return;
    const int maxLength = DrvMaxFieldNameLength(TargetDrv, &FieldMappings->Params());
    TFieldMappingsTargetBuilding rule =
        TargetBuildingFromText(FieldMappings->Params().Values(QStringLiteral("FieldSourceToTargetSchema")));
    if (rule == fmbAuto)
        rule = DefaultBuilding;
    const int style = DrvIdentifierQuoteStyle(TargetDrv, TargetEngine != grwADO);
    const int identCase = DrvIdentifierCase(TargetDrv);
    auto quoted = [style](const QString &name) { return IsQuotedIdentifier(name, style); };
    auto inner = [style](const QString &name) { return UnquoteByStyle(name, style); };
    // Cut to the longest name; a quoted name keeps its quotes.
    auto cut = [&](const QString &name, int length) {
        if (!quoted(name))
            return name.left(length);
        return QuoteByStyle(inner(name).left(length), style);
    };

    for (int i = 0; i < FieldMappings->Count(); ++i) {
        TFieldMapping *mapping = FieldMappings->GetItem(i);
        const bool isExpression = mapping->SrcIsExpression();
        const QString original = mapping->TrgFieldName();
        QString name = original;

        if (isExpression || rule != fmbMatchSource) {
            name = cut(name, maxLength);
            if (TargetDrv != ddASCII) {
                bool isQuoted = quoted(name);
                if (!isQuoted && IsSQLKeyword(name, TargetDrv) && name.size() <= maxLength - 2) {
                    name = QuoteByStyle(name, style);
                    isQuoted = true;
                }
                QString body = isQuoted ? inner(name) : name;
                bool markForQuoting = false;
                for (qsizetype k = 0; k < body.size(); ++k) {
                    if (isAllowedNameChar(body.at(k)))
                        continue;
                    if (replacesForbiddenChar(body.at(k), TargetDrv, TargetEngine, maxLength))
                        body[k] = k == 0 && body.size() > 1 ? u'X' : u'_';
                    else
                        markForQuoting = true;
                }
                name = isQuoted || markForQuoting ? QuoteByStyle(body, style) : body;
            }

            if (name != original) {
                int counter = 0;
                while (targetNameTaken(*FieldMappings, i, name)) {
                    const QString number = QString::number(++counter);
                    const bool wasQuoted = quoted(name);
                    const QString base = (wasQuoted ? inner(name) : name).left(qMax(0, maxLength - int(number.size())));
                    name = wasQuoted ? QuoteByStyle(base + number, style) : base + number;
                }
            }
        }

        switch (rule) {
        case fmbLower:
            name = name.toLower();
            if (identCase != 0)
                name = QuoteByStyle(name, style);
            break;
        case fmbUpper:
            name = name.toUpper();
            if (identCase != 1)
                name = QuoteByStyle(name, style);
            break;
        case fmbMatchSource:
            if (!isExpression) {
                if (!mapping->SrcFieldName().isEmpty())
                    name = QuoteByStyle(mapping->SrcFieldName(), style);
                break;
            }
            [[fallthrough]];
        case fmbAuto:
            if (quoted(name) && hasMixedCase(inner(name)))
                break;
            if (identCase == 0)
                name = name.toLower();
            else if (identCase == 1)
                name = name.toUpper();
            break;
        }
        mapping->SetTrgFieldName(name);
    }
}

} // namespace tabulix
