#include "wzcommon/dialects/wzOraScripts.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dialects/wzOraConstraints.h"
#include "wzcommon/dialects/wzOraDDL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <cfenv>
#include <cmath>

namespace tabulix {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

QString section(const char16_t *title)
{
    return QStringView(title).toString();
}

// The first "." that separates owner and name: a dot inside a quoted part
// belongs to the name.
qsizetype ownerDot(const QString &name)
{
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == u'"')
            quoted = !quoted;
        else if (name.at(i) == u'.' && !quoted)
            return i;
    }
    return -1;
}

QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
    }
    return result;
}

bool isQuoted(const QString &part)
{
    return part.size() > 1 && part.startsWith(u'"') && part.endsWith(u'"');
}

// A name part as the catalogue spells it: quoted parts keep their case,
// others fold to upper case.
QString catalogValue(const QString &part)
{
    if (isQuoted(part))
        return UnquoteDouble(part).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return part.toUpper();
}

QString esc(const QString &value)
{
    return SQLLiteralBody(value, ddORA);
}

bool isYes(const QString &value)
{
    const QString t = value.trimmed();
    return t == QLatin1String("YES") || t == QLatin1String("Y");
}

// For each row, its first field trimmed, then the terminator.
QString queryLines(TDataSet *dataset, const QString &sql, const QString &terminator)
{
    QString text;
    TCatalogQuery q(dataset, sql);
    for (; !q.Eof(); q.Next())
        text += q.Text(0).trimmed() + terminator + kLineBreak;
    return text;
}

// What every object type's script works from.
class TOraScriptFrame {
public:
    TOraScriptFrame(const QString &objectType, const QString &targetName, const QString &sourceName,
                    const QString &terminator, TDataSet *dataset, const TDBObjectScriptOptions *options,
                    TStrings *attributes)
        : Dataset(dataset), Attributes(attributes)
    {
        // Without options a script creates the object under its owner.
        if (options) {
            Options = *options;
        } else {
            Options.CreateTable = true;
            Options.IncludeSchemaName = true;
        }
        Type = asciiUpper(objectType);
        const QString target = OraQuoteDBObjectName(targetName, false);
        const QString source = OraQuoteDBObjectName(sourceName, false);

        const bool serverObject =
            Type == QLatin1String("USER") || Type == QLatin1String("ROLE") || Type == QLatin1String("PROFILE");
        QString sourcePart = source;
        if (serverObject) {
            ViewPrefix = QStringLiteral("SYS.DBA_");
        } else if (const qsizetype dot = ownerDot(source); dot > 0) {
            Owner = catalogValue(source.left(dot));
            sourcePart = source.mid(dot + 1);
            ViewPrefix = QStringLiteral("SYS.ALL_");
            AddAttribute(QStringLiteral("OWNER"), Owner);
        } else {
            ViewPrefix = QStringLiteral("SYS.USER_");
        }
        KeepsName = target.toUpper() == sourcePart.toUpper();
        Source = catalogValue(sourcePart);

        QString targetPart = target;
        if (const qsizetype dot = ownerDot(target); dot > 0) {
            TargetOwner = catalogValue(target.left(dot));
            targetPart = target.mid(dot + 1);
        }
        if (!isQuoted(targetPart))
            targetPart = targetPart.toUpper();
        ShortTarget = targetPart;
        // An owner that Oracle would not read as written keeps its quotes.
        Target = !TargetOwner.isEmpty() && Options.IncludeSchemaName
                     ? OraQuoteDBObjectName(TargetOwner, true) + u'.' + targetPart
                     : targetPart;
        // The statements end with their own ";", so a terminator of ";"
        // is dropped; the DROP and COMMENT statements have none of their own
        // and keep it, or a script would run them into the next statement.
        Terminator = terminator == QLatin1String(";") ? QString() : terminator;
        BareStatementTerminator = terminator;
        if (Type == QLatin1String("VIEW") && Options.ViewAsTable)
            Type = QStringLiteral("TABLE");
        SameObject = KeepsName
                     || (catalogValue(targetPart) == Source
                         && (TargetOwner.isEmpty() || Owner.isEmpty() || TargetOwner == Owner));
    }

    void AddAttribute(const QString &name, const QString &value)
    {
        if (Attributes)
            Attributes->Add(name + u'=' + value);
    }
    QString Drop(const QString &word) const
    {
        return OraDropStatement(Target, word, &Options, BareStatementTerminator);
    }
    // " and <column> = '<owner>'" with an owner, "" without.
    QString OwnerCondition(const QString &lead) const
    {
        return Owner.isEmpty() ? QString() : lead + esc(Owner) + u'\'';
    }
    // The names as the unit's statement functions read them.
    QString SourceName() const { return OraQuoteDBObjectName(Source, true); }
    QString SourceOwner() const { return OraQuoteDBObjectName(Owner, true); }
    QString TargetOwnerName() const { return OraQuoteDBObjectName(TargetOwner, true); }

    TDataSet *Dataset;
    TStrings *Attributes;
    TDBObjectScriptOptions Options;
    QString Type, Target, ShortTarget, TargetOwner, Source, Owner, ViewPrefix, Terminator;
    // The terminator of statements that do not end with a ";" of their own.
    QString BareStatementTerminator;
    // The target is the table read: nothing to copy into it.
    bool KeepsName = false;
    bool SameObject = false;
};

// The physical clauses of an ordinary table, line by line from its catalogue
// row; a failure stops them where it happened, the storage clause closed.
void appendPhysicalClauses(const TCatalogQuery &q, QString &script, TOraScriptFrame &frame)
{
    auto line = [&](const QString &text, const QString &attribute, const QString &value) {
        script += text + kLineBreak;
        if (!attribute.isEmpty())
            frame.AddAttribute(attribute, value);
    };
    auto field = [&](const char *name) { return q.Text(QLatin1String(name)); };
    auto orZero = [&](const char *name) { return DefaultIfEmpty(field(name), QStringLiteral("0")); };

    line(QStringLiteral("TABLESPACE ") + field("TABLESPACE_NAME"), QStringLiteral("TABLESPACE"),
         field("TABLESPACE_NAME"));
    line(QStringLiteral("PCTUSED ") + orZero("PCT_USED"), QStringLiteral("PCTUSED"), orZero("PCT_USED"));
    line(QStringLiteral("PCTFREE ") + orZero("PCT_FREE"), QStringLiteral("PCTFREE"), orZero("PCT_FREE"));
    line(QStringLiteral("INITRANS ") + field("INI_TRANS"), QStringLiteral("INITRANS"), field("INI_TRANS"));
    line(QStringLiteral("MAXTRANS ") + field("MAX_TRANS"), QStringLiteral("MAXTRANS"), field("MAX_TRANS"));
    line(QStringLiteral("STORAGE ("), QString(), QString());
    try {
        const QString size = OraExtentSizeText(StrToInt64(orZero("INITIAL_EXTENT").trimmed()));
        line(QStringLiteral("  INITIAL ") + size, QStringLiteral("INITIAL_EXTENT"), size);
        line(QStringLiteral("  MINEXTENTS ") + field("MIN_EXTENTS"), QStringLiteral("MIN_EXTENTS"),
             field("MIN_EXTENTS"));
        QString maxExtents = field("MAX_EXTENTS");
        if (maxExtents.trimmed() == QLatin1String("2147483645"))
            maxExtents = QStringLiteral("unlimited");
        line(QStringLiteral("  MAXEXTENTS ") + maxExtents, QStringLiteral("MAX_EXTENTS"), maxExtents);
        line(QStringLiteral("  PCTINCREASE ") + orZero("PCT_INCREASE"), QStringLiteral("PCT_INCREASE"),
             orZero("PCT_INCREASE"));
        const QString bufferPool = field("BUFFER_POOL");
        if (!bufferPool.isEmpty())
            script += QStringLiteral("  BUFFER_POOL ") + bufferPool + kLineBreak;
        frame.AddAttribute(QStringLiteral("BUFFER_POOL"), bufferPool);
    } catch (const Exception &) {
        // An open STORAGE clause would break the statement.
        script += u')' + kLineBreak;
        throw;
    }
    line(QStringLiteral(")"), QString(), QString());
    const QString logging = field("LOGGING").trimmed();
    line(isYes(logging) ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"), QStringLiteral("LOGGING"), logging);
    const QString compression = field("COMPRESSION").trimmed();
    if (compression == QLatin1String("DISABLED"))
        script += QStringLiteral("NOCOMPRESS") + kLineBreak;
    frame.AddAttribute(QStringLiteral("COMPRESSION"), compression);
    const QString cache = field("CACHE").trimmed();
    if (cache == QLatin1String("NO") || cache == QLatin1String("N"))
        script += QStringLiteral("NOCACHE") + kLineBreak;
    frame.AddAttribute(QStringLiteral("CACHE"), cache);
    const QString parallel = OraParallelClause(field("DEGREE").trimmed(), field("INSTANCES").trimmed());
    if (!parallel.isEmpty())
        script += parallel + kLineBreak;
    const QString monitoring = field("MONITORING").trimmed();
    if (isYes(monitoring))
        script += QStringLiteral("MONITORING") + kLineBreak;
    frame.AddAttribute(QStringLiteral("MONITORING"), monitoring);
}

// The clauses after the column list, from the table's catalogue row.
void appendTableClauses(const TCatalogQuery &q, QString &script, TOraScriptFrame &frame)
{
    const QString degree = q.Text(QStringLiteral("DEGREE")).trimmed();
    const QString instances = q.Text(QStringLiteral("INSTANCES")).trimmed();
    if (isYes(q.Text(QStringLiteral("PARTITIONED")))) {
        const QString clause = OraParallelClause(degree, instances);
        frame.AddAttribute(QStringLiteral("PARTITIONED"), QStringLiteral("YES"));
        frame.AddAttribute(QStringLiteral("DEGREE"), degree);
        frame.AddAttribute(QStringLiteral("INSTANCES"), instances);
        if (!clause.isEmpty())
            script += kLineBreak + clause + kLineBreak;
        return;
    }
    frame.AddAttribute(QStringLiteral("PARTITIONED"), QStringLiteral("NO"));
    frame.AddAttribute(QStringLiteral("DEGREE"), degree);
    frame.AddAttribute(QStringLiteral("INSTANCES"), instances);
    if (isYes(q.Text(QStringLiteral("TEMPORARY")))) {
        ReplaceFirst(script, QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE GLOBAL TEMPORARY TABLE "));
        const QString duration = q.Text(QStringLiteral("DURATION")).trimmed();
        const QString rows = QStringLiteral("ON COMMIT ")
                             + (duration == QLatin1String("SYS$SESSION") ? QStringLiteral("PRESERVE")
                                                                          : QStringLiteral("DELETE"))
                             + QStringLiteral(" ROWS");
        script += kLineBreak + rows + kLineBreak;
        frame.AddAttribute(QStringLiteral("TEMPORARY"), QStringLiteral("YES"));
        frame.AddAttribute(QStringLiteral("DURATION"), duration + QStringLiteral(" (") + rows + u')');
        const QString cache = q.Text(QStringLiteral("CACHE")).trimmed();
        if (frame.Options.StorageClauses && (cache == QLatin1String("NO") || cache == QLatin1String("N")))
            script += QStringLiteral("NOCACHE") + kLineBreak;
        return;
    }
    frame.AddAttribute(QStringLiteral("TEMPORARY"), QStringLiteral("NO"));
    if (frame.Options.StorageClauses) {
        script += kLineBreak;
        appendPhysicalClauses(q, script, frame);
    }
}

QString tableScript(TOraScriptFrame &frame, const QString &columnDDL)
{
    QString script;
    TDataSet *ds = frame.Dataset;
    const bool hasOwner = !frame.Owner.isEmpty();

    bool external = false, partitioned = false;
    try {
        TCatalogQuery q(ds, QStringLiteral("select   case when upper(partitioned) in ('YES', 'Y') then 'YES' else "
                                           "'NO' end ISPARTITIONED,   decode(nvl(buffer_pool, 'x') || "
                                           "upper(substr(partitioned, 1, 1)) || nvl(iot_type, 'x'), 'xNx', 'YES', "
                                           "'NO') ISEXTERNAL from ")
                                + (hasOwner ? QStringLiteral("sys.all_tables") : QStringLiteral("sys.user_tables"))
                                + QStringLiteral(" where table_name = '") + esc(frame.Source) + u'\''
                                + frame.OwnerCondition(QStringLiteral(" and owner = '")));
        if (!q.Eof()) {
            external = q.Text(QStringLiteral("ISEXTERNAL")).trimmed() == QLatin1String("YES");
            partitioned = q.Text(QStringLiteral("ISPARTITIONED")).trimmed() == QLatin1String("YES");
        }
    } catch (const Exception &) {
        external = partitioned = false;
    }

    QString columns = columnDDL;
    if (frame.Options.CreateTable) {
        QString metadata;
        if (external || partitioned)
            metadata = OraGetMetadataDDL(QStringLiteral("TABLE"), frame.Source, frame.Owner, ds).trimmed();
        if (!metadata.isEmpty()) {
            const qsizetype paren = metadata.indexOf(u'(');
            if (paren > 0)
                metadata.replace(0, paren + 1, QStringLiteral("CREATE TABLE ") + frame.Target + QStringLiteral(" (\r\n"));
            if (!metadata.endsWith(u';'))
                metadata += u';';
            script += frame.Drop(QStringLiteral("TABLE")) + ScriptSectionHead(section(SectionCreateTable), ddORA)
                      + metadata + frame.Terminator + kLineBreak;
        } else {
            if (columns.isEmpty())
                columns = OraGetColumnDefs(ds, frame.Source, frame.Owner, nullptr);
            if (!columns.isEmpty()) {
                script += frame.Drop(QStringLiteral("TABLE")) + ScriptSectionHead(section(SectionCreateTable), ddORA);
                QString statement =
                    QStringLiteral("CREATE TABLE ") + frame.Target + QStringLiteral(" (\r\n") + columns + u')';
                QString sql = QStringLiteral("select * from sys.all_tables where table_name = '") + esc(frame.Source)
                              + u'\'';
                if (hasOwner)
                    sql += frame.OwnerCondition(QStringLiteral(" and OWNER = '"));
                else
                    sql.replace(QStringLiteral("sys.all_tables"), QStringLiteral("sys.user_tables"), Qt::CaseInsensitive);
                try {
                    TCatalogQuery q(ds, sql);
                    if (!q.Eof())
                        appendTableClauses(q, statement, frame);
                } catch (const Exception &) {
                    // The clauses stop where they failed; the statement is
                    // closed all the same.
                }
                script += statement;
                script = TrimRightText(script) + u';' + frame.Terminator + kLineBreak;
            }
        }
    }

    if (frame.Options.CopyData && !frame.SameObject) {
        script += ScriptSectionHead(section(SectionCopyTableData), ddORA);
        if (external) {
            script += QStringLiteral("-- Cannot copy data into external table!\r\n");
        } else {
            QString source = frame.Source;
            if (OraNeedsQuoting(source) || source != source.toUpper())
                source = EncloseIdentifier(source, u'"');
            if (hasOwner)
                source = OraQuoteDBObjectName(frame.Owner, true) + u'.' + source;
            script += QStringLiteral("INSERT INTO ") + frame.Target + QStringLiteral("\r\nSELECT * FROM ") + source
                      + u';' + frame.Terminator + kLineBreak;
        }
    }

    auto constraints = [&](bool primaryKey, bool foreignKeys, bool checks, bool includeNotNull) {
        TDBConstraintAttrs attrs;
        return OraGetConstraintDDL(ds, frame.SourceName(), frame.SourceOwner(), frame.ShortTarget,
                                   frame.TargetOwnerName(), QString(), frame.Terminator, primaryKey, foreignKeys,
                                   checks, checks, includeNotNull, false, false, attrs);
    };
    if (!external) {
        if (frame.Options.CheckConstraints)
            script += ScriptSection(section(SectionCheckConstraints), ddORA, [&] {
                return constraints(false, false, true, !columns.contains(QLatin1String("NOT NULL")));
            });
        if (frame.Options.PrimaryKey)
            script += ScriptSection(section(SectionPrimaryKey), ddORA,
                                    [&] { return constraints(true, false, false, false); });
        if (frame.Options.ForeignKeys && !frame.Options.InlineConstraints)
            script += ScriptSection(section(SectionForeignKeys), ddORA,
                                    [&] { return constraints(false, true, false, false); });
        if (frame.Options.Indexes)
            script += ScriptSection(section(SectionIndices), ddORA, [&] {
                TDBIndexAttrs indexes;
                return OraGetIndexDDL(ds, frame.SourceName(), frame.SourceOwner(), frame.ShortTarget,
                                      frame.TargetOwnerName(), QString(), QStringLiteral(", "), frame.Terminator,
                                      oikNoPrimaryKey, false, false, indexes, frame.Options.InlineConstraints, {});
            });
    }

    const QString ownerCondition =
        hasOwner ? QStringLiteral("AND owner = upper('") + esc(frame.Owner) + QStringLiteral("') ")
                 : QStringLiteral("AND owner = USER ");
    if (frame.Options.ObjectComments)
        script += ScriptSection(section(SectionObjectComments), ddORA, [&]() -> QString {
            const QString comment = OraGetTableComment(QString(), frame.Source, frame.Owner, ds);
            if (comment.isEmpty())
                return QString();
            frame.AddAttribute(QStringLiteral("COMMENTS"), comment);
            return OraTableCommentSQL(frame.Target, QString(), QString(), comment, frame.BareStatementTerminator)
                   + kLineBreak;
        });
    if (frame.Options.ColumnComments)
        script += ScriptSection(section(SectionColumnComments), ddORA, [&] {
            QString sql = QStringLiteral(
                "SELECT 'comment on column :OBJ_NAME.'||cc.column_name||' is '''||replace(comments,'''','''''')||''';' "
                "as TEXT FROM sys.all_col_comments cc, sys.all_tab_columns c WHERE c.table_name = '%1' and "
                "c.column_name = cc.column_name and cc.comments is not null and cc.table_name = '%1' ");
            sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
            sql.replace(QStringLiteral("%1"), esc(frame.Source));
            sql += hasOwner ? QStringLiteral("AND c.owner = upper('") + esc(frame.Owner)
                                  + QStringLiteral("') and cc.owner = upper('") + esc(frame.Owner)
                                  + QStringLiteral("') ")
                            : QStringLiteral("AND c.owner = USER AND cc.owner = USER ");
            return queryLines(ds, sql + QStringLiteral("ORDER BY c.column_id"), frame.Terminator);
        });
    if (frame.Options.Grants) {
        // Privileges from the DBA views, or from the ALL views for a user
        // who may not read those.
        auto grants = [&](const QString &title, const QString &select, const QString &view, const QString &order) {
            QString sql = select;
            sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
            sql += QStringLiteral(" FROM sys.dba_") + view + QStringLiteral(" WHERE table_name = '") + esc(frame.Source)
                   + QStringLiteral("' ") + ownerCondition + QStringLiteral("ORDER BY ") + order;
            script += ScriptSectionHead(title, ddORA);
            try {
                script += queryLines(ds, sql, frame.Terminator);
                return;
            } catch (const Exception &) {
            }
            sql.replace(QStringLiteral("FROM sys.dba_") + view, QStringLiteral("FROM sys.all_") + view);
            sql.replace(QStringLiteral(" owner ="), QStringLiteral(" table_schema ="));
            script += ScriptSectionBody([&] { return queryLines(ds, sql, frame.Terminator); });
        };
        grants(QStringLiteral("Grant object privileges"),
               QStringLiteral("SELECT 'GRANT '||privilege||' ON :OBJ_NAME TO '||grantee||';' as TEXT"),
               QStringLiteral("tab_privs"), QStringLiteral("grantee, privilege"));
        grants(QStringLiteral("Grant column privileges"),
               QStringLiteral("SELECT 'GRANT '||privilege||' ('||column_name||') ON :OBJ_NAME TO "
                              "'||grantee||DECODE(grantable, 'YES', ' with grant option')||';' as TEXT"),
               QStringLiteral("col_privs"), QStringLiteral("grantee, privilege, column_name"));
    }
    return script;
}

} // namespace

QString OraExtentSizeText(qint64 Bytes)
{
    const double megabytes = double(Bytes) / 1024.0 / 1024.0;
    if (megabytes == std::floor(megabytes))
        return QString::number(qint64(megabytes)) + u'M';
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double kilobytes = std::nearbyint(double(Bytes) / 1024.0);
    std::fesetround(previous);
    return QString::number(qint64(kilobytes)) + u'K';
}

QString OraGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                          TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                          const QString &ColumnDDL)
{
    QString type = asciiUpper(ObjectType);
    const QString name = OraQuoteDBObjectName(ObjectName, false);
    QString ownerPart, namePart = name;
    if (const qsizetype dot = ownerDot(name); dot > 0) {
        ownerPart = name.left(dot);
        namePart = name.mid(dot + 1);
    }
    if (type == QLatin1String("TABLE")) {
        if (!isQuoted(namePart))
            namePart = namePart.toUpper();
        const QString prefix = ownerPart.isEmpty() ? QStringLiteral("SYS.USER_") : QStringLiteral("SYS.ALL_");
        const QString ownerCondition = ownerPart.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" AND OWNER='") + esc(catalogValue(ownerPart)) + u'\'';
        try {
            const bool table = !CatalogScalar(Dataset, QStringLiteral("select 1 from ") + prefix
                                                           + QStringLiteral("TABLES where table_name = '")
                                                           + esc(catalogValue(namePart)) + u'\'' + ownerCondition)
                                    .isEmpty();
            if (!table) {
                TCatalogQuery views(Dataset, QStringLiteral("select 1 from ") + prefix
                                                 + QStringLiteral("VIEWS where view_name = '")
                                                 + esc(catalogValue(namePart)) + u'\'' + ownerCondition);
                if (!views.Eof()) {
                    type = QStringLiteral("VIEW");
                    if (Attributes)
                        Attributes->SetValue(QStringLiteral("TYPE"), QStringLiteral("VIEW"));
                }
            }
        } catch (const Exception &) {
            // Left as the type asked for.
        }
    }
    const QString handedOn = ownerPart.isEmpty() ? namePart : ownerPart + u'.' + namePart;
    return OraObjectScript(type, handedOn, handedOn, Terminator, Dataset, Options, Attributes, ColumnDDL);
}

QString OraObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                        const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                        TStrings *Attributes, const QString &ColumnDDL)
{
    TOraScriptFrame frame(ObjectType, TargetName, SourceName, Terminator, Dataset, Options, Attributes);
    if (frame.Type == QLatin1String("TABLE"))
        return tableScript(frame, ColumnDDL);
    // The other object types are scripted by their own sections.
    return QString();
}

} // namespace tabulix
