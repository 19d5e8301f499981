/*
 * Writes the script that creates an Oracle object, or a copy of it under another name, by querying
 * the catalogue views and joining the answers into statements. OraGetDBObjectDDL finds out whether
 * a table asked for is really a view and hands one name on as both target and source.
 * OraObjectScript then builds a TOraScriptFrame, which works out names, options and terminators
 * once, and picks the function for the type. Much of the text is composed by the SQL itself, with
 * :OBJ_NAME replaced before the query runs. Several functions return a marker instead of their
 * script when the definition cannot be read.
 */
#include "wzcommon/dialects/wzOraScripts.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dialects/wzOraConstraints.h"
#include "wzcommon/dialects/wzOraDDL.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <cfenv>
#include <cmath>
#include <functional>
#include <memory>

namespace tabulix {

namespace {

QString section(const char16_t *title)
{
    return QStringView(title).toString();
}

// The first "." that separates owner and name: a dot inside a quoted part
// belongs to the name.
qsizetype ownerDot(const QString &name)
{
    // A doubled quote inside a quoted name flips the state twice and so leaves it unchanged. In
    // "A""B.C".D the first dot is passed over and the one before D is found.
    bool quoted = false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == u'"')
            quoted = !quoted;
        else if (name.at(i) == u'.' && !quoted)
            return i;
    }
    // Callers test for a position above 0, so a name that starts with a dot counts as having no
    // owner, just like this -1.
    return -1;
}

// Changes letters one for one, so a position found in the result also fits the original text;
// renameInLine relies on that. QString::toUpper may lengthen a text, as it turns "ß" into "SS",
// and would shift the positions behind it.
QString asciiUpper(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (c >= u'a' && c <= u'z')
            c = c.toUpper();
    }
    return result;
}

bool oraIsQuoted(const QString &part)
{
    // The length test keeps a lone quote out, which would otherwise count as its own opening and
    // closing quote.
    return part.size() > 1 && part.startsWith(u'"') && part.endsWith(u'"');
}

// A name part as the catalogue spells it: quoted parts keep their case,
// others fold to upper case.
QString catalogValue(const QString &part)
{
    // The outer quotes go first and the doubled ones are halved after that: "a""b" becomes a"b,
    // which is how the catalogue stores it.
    if (oraIsQuoted(part))
        return UnquoteDouble(part).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return part.toUpper();
}

// Gives the value without quotes around it, so it can be placed inside a longer literal such as
// 'CREATE SEQUENCE :OBJ_NAME'. The caller writes the quotes itself. A name pasted into a query
// without this could end the literal early.
QString esc(const QString &value)
{
    return SQLLiteralBody(value, ddORA);
}

bool isYes(const QString &value)
{
    // The catalogue's flag columns differ: PARTITIONED holds YES where TEMPORARY holds Y, and some
    // values are padded with blanks.
    const QString t = value.trimmed();
    return t == QLatin1String("YES") || t == QLatin1String("Y");
}

// For each row, its first field trimmed, then the terminator.
QString queryLines(TDataSet *dataset, const QString &sql, const QString &terminator)
{
    QString text;
    // A failure while opening or stepping leaves the function with nothing returned, so a caller
    // that asks another view afterwards does not get the first rows twice.
    TCatalogQuery q(dataset, sql);
    for (; !q.Eof(); q.Next())
        text += q.Text(0).trimmed() + terminator + QStringView(ScriptLineBreak);
    return text;
}

// What every object type's script works from.
class TOraScriptFrame {
public:
    // Names are quoted first, then split at the owner's dot, then brought to the catalogue's
    // spelling. With IncludeSchemaName, source HR.EMP and target SCOTT.EMP2 give Owner HR, Source
    // EMP, TargetOwner SCOTT, ShortTarget EMP2 and Target SCOTT.EMP2. Without that option Target
    // is EMP2. Attributes is set in the initialiser list, so AddAttribute already works in the
    // body.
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

        // Users, roles and profiles belong to no schema. The source name is therefore not split at
        // a dot, Owner stays empty, and the DBA views are read straight away.
        const bool serverObject = Type == QLatin1String("USER") || Type == QLatin1String("ROLE")
                                  || Type == QLatin1String("PROFILE");
        QString sourcePart = source;
        if (serverObject) {
            ViewPrefix = QStringLiteral("SYS.DBA_");
        } else if (const qsizetype dot = ownerDot(source); dot > 0) {
            // The prefix and the owner go together: the ALL views hold many schemas and need an
            // owner condition, while the USER views are already limited to the current user. An
            // empty Owner is what later tells the two cases apart.
            Owner = catalogValue(source.left(dot));
            sourcePart = source.mid(dot + 1);
            ViewPrefix = QStringLiteral("SYS.ALL_");
            AddAttribute(QStringLiteral("OWNER"), Owner);
        } else {
            ViewPrefix = QStringLiteral("SYS.USER_");
        }
        // The target still carries its owner here. EMP made from HR.EMP keeps the name, but HR.EMP
        // made from HR.EMP does not, so stored code then goes through renameInLine and gets the
        // owner written into its first line.
        KeepsName = target.toUpper() == sourcePart.toUpper();
        Source = catalogValue(sourcePart);

        QString targetPart = target;
        if (const qsizetype dot = ownerDot(target); dot > 0) {
            TargetOwner = catalogValue(target.left(dot));
            targetPart = target.mid(dot + 1);
        }
        if (!oraIsQuoted(targetPart))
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
        // From here on a view is scripted by oraTableScript, which builds a CREATE TABLE from the
        // view's columns. This has to come before OraObjectScript looks at Type.
        if (Type == QLatin1String("VIEW") && Options.ViewAsTable)
            Type = QStringLiteral("TABLE");
        // Wider than KeepsName: HR.EMP made from HR.EMP is caught by the second half, where the
        // names agree and so do the owners. An owner missing on either side counts as a match, so
        // EMP and HR.EMP are taken for one table.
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
        // The word is passed in and not taken from Type, because the two can differ: a frame of
        // type JOB drops a SCHEDULER JOB.
        return OraDropStatement(Target, word, &Options, BareStatementTerminator);
    }
    // " and <column> = '<owner>'" with an owner, "" without.
    QString OwnerCondition(const QString &lead) const
    {
        // The lead must end with the opening quote of the literal, as in " and owner = '"; the
        // closing quote is added here.
        return Owner.isEmpty() ? QString() : lead + esc(Owner) + u'\'';
    }
    // The names as the unit's statement functions read them.
    QString SourceName() const { return OraQuoteDBObjectName(Source, true); }
    QString SourceOwner() const { return OraQuoteDBObjectName(Owner, true); }
    QString TargetOwnerName() const { return OraQuoteDBObjectName(TargetOwner, true); }

    TDataSet *Dataset;
    TStrings *Attributes;
    // A copy, so the caller's options may change or go away without touching the frame. Its
    // address is what Drop and the script of a BODY receive.
    TDBObjectScriptOptions Options;
    // Two spellings live side by side. Source, Owner and TargetOwner are bare, as catalogue
    // columns hold them, and belong in conditions. Target and ShortTarget are ready for a
    // statement, with quotes where the name has them. Using one for the other makes a query find
    // nothing or a statement name another object.
    QString Type, Target, ShortTarget, TargetOwner, Source, Owner, ViewPrefix, Terminator;
    // The terminator of statements that do not end with a ";" of their own.
    QString BareStatementTerminator;
    // The target is the table read: nothing to copy into it.
    bool KeepsName = false;
    // Holds back the INSERT that would otherwise add the table's own rows to it a second time.
    bool SameObject = false;
};

// The GRANT statements of the object or of its columns, from the DBA views,
// or from the ALL views for a user who may not read those.
QString privilegeSection(const TOraScriptFrame &frame, bool columns)
{
    const QString title = columns ? QStringLiteral("Grant column privileges")
                                  : QStringLiteral("Grant object privileges");
    const QString view = columns ? QStringLiteral("col_privs") : QStringLiteral("tab_privs");
    // The database composes the whole statement, its semicolon included as chr(59). Rights are
    // looked up for the source but written for the target: SELECT held by PUBLIC on EMP becomes
    // GRANT SELECT ON SCOTT.EMP2 TO PUBLIC when that is the target.
    QString sql = columns
                      ? QStringLiteral("SELECT 'GRANT '||privilege||' ('||column_name||') ON :OBJ_NAME TO "
                                       "'||grantee||DECODE(grantable, 'YES', ' with grant option')||chr(59) as TEXT")
                      : QStringLiteral("SELECT 'GRANT '||privilege||' ON :OBJ_NAME TO '||grantee||chr(59) as TEXT");
    sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
    sql += QStringLiteral(" FROM sys.dba_") + view + QStringLiteral(" WHERE table_name = '") + esc(frame.Source)
           + QStringLiteral("' ")
           + (frame.Owner.isEmpty() ? QStringLiteral("AND owner = USER ")
                                    : QStringLiteral("AND owner = upper('") + esc(frame.Owner) + QStringLiteral("') "))
           + QStringLiteral("ORDER BY ")
           + (columns ? QStringLiteral("grantee, privilege, column_name") : QStringLiteral("grantee, privilege"));
    // The heading is kept apart from the rows. If the first query fails, text still holds the
    // heading alone, and the second query adds its rows to it without doubling anything.
    QString text = ScriptSectionHead(title, ddORA);
    try {
        return text + queryLines(frame.Dataset, sql, frame.Terminator);
    } catch (const Exception &) {
        // Ignored: without rights on the DBA views the ALL views below are asked.
    }
    sql.replace(QStringLiteral("FROM sys.dba_") + view, QStringLiteral("FROM sys.all_") + view);
    // The ALL views call the owner's column TABLE_SCHEMA, so the view and the condition have to be
    // changed together.
    sql.replace(QStringLiteral(" owner ="), QStringLiteral(" table_schema ="));
    return text + ScriptSectionBody([&] { return queryLines(frame.Dataset, sql, frame.Terminator); });
}

// The physical clauses of an ordinary table, line by line from its catalogue
// row; a failure stops them where it happened, the storage clause closed.
void appendPhysicalClauses(const TCatalogQuery &q, QString &script, TOraScriptFrame &frame)
{
    // Writes a clause and its attribute in one step, so the list shows the same value as the
    // statement. An empty attribute name is for lines that are mere punctuation, such as the
    // brackets of STORAGE.
    auto line = [&](const QString &text, const QString &attribute, const QString &value) {
        script += text + QStringView(ScriptLineBreak);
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
    // The bracket opened above must be closed on whichever way this block is left. StrToInt64
    // raises when INITIAL_EXTENT is no number. A value of 65536 is written as INITIAL 64K.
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
            script += QStringLiteral("  BUFFER_POOL ") + bufferPool + QStringView(ScriptLineBreak);
        frame.AddAttribute(QStringLiteral("BUFFER_POOL"), bufferPool);
    } catch (const Exception &) {
        // An open STORAGE clause would break the statement.
        script += u')' + QStringView(ScriptLineBreak);
        // The caller's string already holds all lines up to the failure, because script is a
        // reference. oraTableScript catches the error and closes the statement with what is there,
        // so the readable clauses are not lost.
        throw;
    }
    line(QStringLiteral(")"), QString(), QString());
    const QString logging = field("LOGGING").trimmed();
    line(isYes(logging) ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING"), QStringLiteral("LOGGING"), logging);
    const QString compression = field("COMPRESSION").trimmed();
    if (compression == QLatin1String("DISABLED"))
        script += QStringLiteral("NOCOMPRESS") + QStringView(ScriptLineBreak);
    frame.AddAttribute(QStringLiteral("COMPRESSION"), compression);
    const QString cache = field("CACHE").trimmed();
    if (cache == QLatin1String("NO") || cache == QLatin1String("N"))
        script += QStringLiteral("NOCACHE") + QStringView(ScriptLineBreak);
    frame.AddAttribute(QStringLiteral("CACHE"), cache);
    // A DEGREE that is no whole number raises here. The lines above are already in the script by
    // then and stay, while the parallel and monitoring clauses and the MONITORING attribute are
    // left out.
    const QString parallel = OraParallelClause(field("DEGREE").trimmed(), field("INSTANCES").trimmed());
    if (!parallel.isEmpty())
        script += parallel + QStringView(ScriptLineBreak);
    const QString monitoring = field("MONITORING").trimmed();
    if (isYes(monitoring))
        script += QStringLiteral("MONITORING") + QStringView(ScriptLineBreak);
    frame.AddAttribute(QStringLiteral("MONITORING"), monitoring);
}

// The clauses after the column list, from the table's catalogue row.
void appendTableClauses(const TCatalogQuery &q, QString &script, TOraScriptFrame &frame)
{
    const QString degree = q.Text(QStringLiteral("DEGREE")).trimmed();
    const QString instances = q.Text(QStringLiteral("INSTANCES")).trimmed();
    // The storage of a partitioned table belongs to its partitions, so its own row yields no more
    // than the parallel clause. The clause is worked out first; if that fails, none of the three
    // attributes is added.
    if (isYes(q.Text(QStringLiteral("PARTITIONED")))) {
        const QString clause = OraParallelClause(degree, instances);
        frame.AddAttribute(QStringLiteral("PARTITIONED"), QStringLiteral("YES"));
        frame.AddAttribute(QStringLiteral("DEGREE"), degree);
        frame.AddAttribute(QStringLiteral("INSTANCES"), instances);
        if (!clause.isEmpty())
            script += QStringView(ScriptLineBreak) + clause + QStringView(ScriptLineBreak);
        return;
    }
    frame.AddAttribute(QStringLiteral("PARTITIONED"), QStringLiteral("NO"));
    frame.AddAttribute(QStringLiteral("DEGREE"), degree);
    frame.AddAttribute(QStringLiteral("INSTANCES"), instances);
    if (isYes(q.Text(QStringLiteral("TEMPORARY")))) {
        // The table is known to be temporary only after the statement has been started, so its
        // opening words are exchanged afterwards. It works because script holds this one
        // statement, beginning with CREATE TABLE.
        ReplaceFirst(script, QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE GLOBAL TEMPORARY TABLE "));
        // SYS$SESSION keeps rows until the session ends; other values are written as deletion at
        // commit. The attribute shows both forms, for example "SYS$SESSION (ON COMMIT PRESERVE
        // ROWS)".
        const QString duration = q.Text(QStringLiteral("DURATION")).trimmed();
        const QString rows = QStringLiteral("ON COMMIT ")
                             + (duration == QLatin1String("SYS$SESSION") ? QStringLiteral("PRESERVE")
                                                                         : QStringLiteral("DELETE"))
                             + QStringLiteral(" ROWS");
        script += QStringView(ScriptLineBreak) + rows + QStringView(ScriptLineBreak);
        frame.AddAttribute(QStringLiteral("TEMPORARY"), QStringLiteral("YES"));
        frame.AddAttribute(QStringLiteral("DURATION"), duration + QStringLiteral(" (") + rows + u')');
        const QString cache = q.Text(QStringLiteral("CACHE")).trimmed();
        if (frame.Options.StorageClauses && (cache == QLatin1String("NO") || cache == QLatin1String("N")))
            script += QStringLiteral("NOCACHE") + QStringView(ScriptLineBreak);
        // Tablespace and storage lines are not written for a temporary table, whose segments are
        // made in temporary space.
        return;
    }
    frame.AddAttribute(QStringLiteral("TEMPORARY"), QStringLiteral("NO"));
    if (frame.Options.StorageClauses) {
        script += QStringView(ScriptLineBreak);
        appendPhysicalClauses(q, script, frame);
    }
}

// The sections follow an order that lets the script run from top to bottom: the table, its rows,
// then constraints, keys and indexes, then comments and grants. Rows go in before the keys, so a
// foreign key is checked once against the finished data and not during the copy.
QString oraTableScript(TOraScriptFrame &frame, const QString &columnDDL)
{
    QString script;
    TDataSet *ds = frame.Dataset;
    const bool hasOwner = !frame.Owner.isEmpty();

    // An external table shows itself by what it lacks. The three values joined as "xNx" mean no
    // buffer pool, not partitioned and no index-organised type. An ordinary table with the DEFAULT
    // pool gives "DEFAULTNx" and a partitioned one has Y in the middle, so neither matches.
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
        // Ignored: a table whose kind cannot be read is scripted as a plain table.
        external = partitioned = false;
    }

    QString columns = columnDDL;
    if (frame.Options.CreateTable) {
        QString metadata;
        // Partitions and access parameters are not among the clauses built below, so these two
        // kinds are asked from the server. An empty answer falls through to the composed
        // statement.
        if (external || partitioned)
            metadata = OraGetMetadataDDL(QStringLiteral("TABLE"), frame.Source, frame.Owner, ds).trimmed();
        if (!metadata.isEmpty()) {
            // The server's text begins like CREATE TABLE "HR"."EMP" ( and all of it up to the
            // first bracket gives way to the target's name. What follows the bracket, columns and
            // clauses alike, stays as the server wrote it.
            const qsizetype paren = metadata.indexOf(u'(');
            if (paren > 0)
                metadata.replace(0, paren + 1,
                                 QStringLiteral("CREATE TABLE ") + frame.Target + QStringLiteral(" (\r\n"));
            if (!metadata.endsWith(u';'))
                metadata += u';';
            script += frame.Drop(QStringLiteral("TABLE")) + ScriptSectionHead(section(SectionCreateTable), ddORA)
                      + metadata + frame.Terminator + QStringView(ScriptLineBreak);
        } else {
            // Column text from the caller goes first. The text read here is kept in columns
            // because the check constraints below look into it again.
            if (columns.isEmpty())
                columns = OraGetColumnDefs(ds, frame.Source, frame.Owner, nullptr);
            // Without columns there is no statement, and the DROP is left out with it, so the
            // script does not remove a table it cannot create again.
            if (!columns.isEmpty()) {
                script += frame.Drop(QStringLiteral("TABLE")) + ScriptSectionHead(section(SectionCreateTable), ddORA);
                // Built in a string of its own, apart from the DROP and the heading, so that
                // appendTableClauses can exchange the opening words of this statement without
                // touching earlier text.
                QString statement = QStringLiteral("CREATE TABLE ") + frame.Target + QStringLiteral(" (\r\n") + columns
                                    + u')';
                QString sql = QStringLiteral("select * from sys.all_tables where table_name = '") + esc(frame.Source)
                              + u'\'';
                if (hasOwner)
                    sql += frame.OwnerCondition(QStringLiteral(" and OWNER = '"));
                else
                    sql.replace(QStringLiteral("sys.all_tables"), QStringLiteral("sys.user_tables"),
                                Qt::CaseInsensitive);
                // Clauses are added straight to statement, so a failure halfway keeps those
                // already written. The column list is complete at this point, which is enough for
                // a valid CREATE TABLE.
                try {
                    TCatalogQuery q(ds, sql);
                    if (!q.Eof())
                        appendTableClauses(q, statement, frame);
                } catch (const Exception &) {
                    // The clauses stop where they failed; the statement is
                    // closed all the same.
                }
                script += statement;
                // The clauses end with a line break. Trimming first puts the semicolon right
                // behind the last of them and not on a line by itself.
                script = TrimRightText(script) + u';' + frame.Terminator + QStringView(ScriptLineBreak);
            }
        }
    }

    // SELECT * relies on both tables having their columns in the same order, which holds for a
    // target created from this source above.
    if (frame.Options.CopyData && !frame.SameObject) {
        script += ScriptSectionHead(section(SectionCopyTableData), ddORA);
        if (external) {
            script += QStringLiteral("-- Cannot copy data into external table!\r\n");
        } else {
            QString source = frame.Source;
            // Source is bare here, so a name that Oracle would fold or reject has to be quoted
            // again: Emp becomes "Emp", while EMP stays as it is.
            if (OraNeedsQuoting(source) || source != source.toUpper())
                source = EncloseIdentifier(source, u'"');
            if (hasOwner)
                source = OraQuoteDBObjectName(frame.Owner, true) + u'.' + source;
            script += QStringLiteral("INSERT INTO ") + frame.Target + QStringLiteral("\r\nSELECT * FROM ") + source
                      + u';' + frame.Terminator + QStringView(ScriptLineBreak);
        }
    }

    // One flag serves both unique and check constraints, which share a section. The constraint
    // records are filled into a local and dropped, since the script needs the text alone.
    // ShortTarget and the owner are passed apart, so the callee joins them.
    auto constraints = [&](bool primaryKey, bool foreignKeys, bool checks, bool includeNotNull) {
        TDBConstraintAttrs attrs;
        return OraGetConstraintDDL(ds, frame.SourceName(), frame.SourceOwner(), frame.ShortTarget,
                                   frame.TargetOwnerName(), QString(), frame.Terminator,
                                   {.PrimaryKey = primaryKey,
                                    .ForeignKeys = foreignKeys,
                                    .Unique = checks,
                                    .Check = checks,
                                    .IncludeNotNullChecks = includeNotNull},
                                   attrs);
    };
    if (!external) {
        if (frame.Options.CheckConstraints)
            script += ScriptSection(section(SectionCheckConstraints), ddORA, [&] {
                // When the column text already says NOT NULL, the checks that say the same are
                // left out; otherwise the script would state the rule twice.
                return constraints(false, false, true, !columns.contains(QLatin1String("NOT NULL")));
            });
        if (frame.Options.PrimaryKey)
            script += ScriptSection(section(SectionPrimaryKey), ddORA,
                                    [&] { return constraints(true, false, false, false); });
        if (frame.Options.ForeignKeys && !frame.Options.InlineConstraints)
            script += ScriptSection(section(SectionForeignKeys), ddORA,
                                    [&] { return constraints(false, true, false, false); });
        // Indexes behind a primary key are filtered out with oikNoPrimaryKey. The key's own
        // statement makes its index, and creating it again would fail because the name or the
        // column list is already taken.
        if (frame.Options.Indexes)
            script += ScriptSection(section(SectionIndices), ddORA, [&] {
                TDBIndexAttrs indexes;
                return OraGetIndexDDL(ds, frame.SourceName(), frame.SourceOwner(), frame.ShortTarget,
                                      frame.TargetOwnerName(), QString(), QStringLiteral(", "), frame.Terminator,
                                      oikNoPrimaryKey, false, false, indexes, frame.Options.InlineConstraints, {});
            });
    }

    const QString ownerCondition = hasOwner ? QStringLiteral("AND owner = upper('") + esc(frame.Owner)
                                                  + QStringLiteral("') ")
                                            : QStringLiteral("AND owner = USER ");
    // A table without a comment yields an empty body, and the attribute is added just when there
    // is one. The statement gets the terminator as the caller gave it, since OraTableCommentSQL
    // writes no semicolon of its own for it.
    if (frame.Options.ObjectComments)
        script += ScriptSection(section(SectionObjectComments), ddORA, [&]() -> QString {
            const QString comment = OraGetTableComment(QString(), frame.Source, frame.Owner, ds);
            if (comment.isEmpty())
                return QString();
            frame.AddAttribute(QStringLiteral("COMMENTS"), comment);
            return OraTableCommentSQL(frame.Target, QString(), QString(), comment, frame.BareStatementTerminator)
                   + QStringView(ScriptLineBreak);
        });
    if (frame.Options.ColumnComments)
        script += ScriptSection(section(SectionColumnComments), ddORA, [&] {
            // The inner replace doubles the quotes of a comment, so that It's is returned as
            // 'It''s' and the line can run as a statement. Both views are joined by column name
            // and both are limited to the table; COLUMN_ID is there to keep the comments in the
            // order of the columns.
            QString sql = QStringLiteral(
                "SELECT 'comment on column :OBJ_NAME.'||cc.column_name||' is "
                "'''||replace(comments,'''','''''')||''''||chr(59) "
                "as TEXT FROM sys.all_col_comments cc, sys.all_tab_columns c WHERE c.table_name = '%1' and "
                "c.column_name = cc.column_name and cc.comments is not null and cc.table_name = '%1' ");
            sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
            sql.replace(QStringLiteral("%1"), esc(frame.Source));
            sql += hasOwner
                       ? QStringLiteral("AND c.owner = upper('") + esc(frame.Owner)
                             + QStringLiteral("') and cc.owner = upper('") + esc(frame.Owner) + QStringLiteral("') ")
                       : QStringLiteral("AND c.owner = USER AND cc.owner = USER ");
            return queryLines(ds, sql + QStringLiteral("ORDER BY c.column_id"), frame.Terminator);
        });
    if (frame.Options.Grants) {
        script += privilegeSection(frame, false);
        script += privilegeSection(frame, true);
    }
    return script;
}

// --- views, sequences, links, directories and stored code ----------------

QString ownerClause(const TOraScriptFrame &frame, const QString &column)
{
    // Starts with its own AND, so it can be added behind a finished condition, and vanishes for a
    // frame without an owner.
    return frame.Owner.isEmpty() ? QString()
                                 : QStringLiteral(" AND ") + column + QStringLiteral("='") + esc(frame.Owner) + u'\'';
}

// The object's row of a catalogue view, from the DBA view when the frame's
// own view has none; Select ends with "FROM " and names the object as
// :OBJ_NAME.
std::unique_ptr<TCatalogQuery> objectRow(const TOraScriptFrame &frame, QString select, const QString &objectName,
                                         const QString &view, const QString &keyColumn, const QString &ownerColumn)
{
    // The name lands inside a literal of the select list, so it is escaped even where the object's
    // name is quoted already.
    select.replace(QStringLiteral(":OBJ_NAME"), esc(objectName));
    QString sql = select + frame.ViewPrefix + view + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = '")
                  + esc(frame.Source) + u'\'' + ownerClause(frame, ownerColumn);
    auto q = std::make_unique<TCatalogQuery>(frame.Dataset, sql);
    if (!q->Eof())
        return q;
    // The first query is closed before the second is opened, so the two are not open on the
    // dataset's connection together. The result may be empty again, and callers have to test Eof;
    // a failed query is not caught here.
    q.reset();
    sql.replace(QStringLiteral("FROM ") + frame.ViewPrefix + view, QStringLiteral("FROM SYS.DBA_") + view,
                Qt::CaseInsensitive);
    return std::make_unique<TCatalogQuery>(frame.Dataset, sql);
}

QString oraViewScript(TOraScriptFrame &frame)
{
    QString script = frame.Drop(QStringLiteral("VIEW")) + ScriptSectionHead(QStringLiteral("Create view"), ddORA);
    try {
        TCatalogQuery q(frame.Dataset, QStringLiteral("SELECT TEXT FROM ") + frame.ViewPrefix
                                           + QStringLiteral("VIEWS WHERE view_name = '") + esc(frame.Source) + u'\''
                                           + ownerClause(frame, QStringLiteral("OWNER")));
        // The catalogue stores just the query of a view, so the CREATE line and the word AS are
        // put in front of it.
        if (!q.Eof())
            script += QStringLiteral("CREATE OR REPLACE VIEW ") + frame.Target + QStringView(ScriptLineBreak)
                      + QStringLiteral("AS") + QStringView(ScriptLineBreak) + q.Text(0).trimmed();
    } catch (const Exception &) {
        // Ignored: a view that cannot be read is marked in the script.
        return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
    script = TrimRightText(script);
    // A stored query may already end with a semicolon, and a second one would make an empty
    // statement.
    if (!script.isEmpty() && !script.endsWith(u';'))
        script += u';';
    script += frame.Terminator + QStringView(ScriptLineBreak);
    if (frame.Options.ObjectComments) {
        const bool hasOwner = !frame.Owner.isEmpty();
        // Comments are placed with their quotes doubled, as those of tables.
        script += ScriptSection(QStringView(SectionObjectComments).toString(), ddORA, [&]() -> QString {
            // The view has at most one comment, so a single row is read and not a list. Leaving
            // the row out when there is none gives an empty section body.
            QString sql = QStringLiteral(
                              "SELECT 'comment on table :OBJ_NAME is '''||replace(comments,'''','''''')||''''||chr(59) "
                              "as TEXT FROM sys.all_tab_comments WHERE comments is not null and table_type = "
                              "'VIEW' and table_name = '")
                          + esc(frame.Source) + QStringLiteral("' ")
                          + (hasOwner ? QStringLiteral("AND owner = upper('") + esc(frame.Owner) + QStringLiteral("')")
                                      : QStringLiteral("AND owner = USER"));
            sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
            TCatalogQuery q(frame.Dataset, sql);
            return q.Eof() ? QString() : q.Text(0).trimmed() + frame.Terminator + QStringView(ScriptLineBreak);
        });
        script += ScriptSection(QStringView(SectionColumnComments).toString(), ddORA, [&] {
            QString sql = QStringLiteral(
                "SELECT 'comment on column :OBJ_NAME.'||cc.column_name||' is "
                "'''||replace(cc.comments,'''','''''')||''''||chr(59) "
                "as TEXT FROM sys.all_col_comments cc, sys.all_tab_columns c WHERE c.table_name = '%1' and "
                "c.column_name = cc.column_name and cc.comments is not null and cc.table_name = '%1' ");
            sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
            sql.replace(QStringLiteral("%1"), esc(frame.Source));
            sql += hasOwner
                       ? QStringLiteral("AND c.owner = upper('") + esc(frame.Owner)
                             + QStringLiteral("') and cc.owner = upper('") + esc(frame.Owner) + QStringLiteral("') ")
                       : QStringLiteral("AND c.owner = USER AND cc.owner = USER ");
            return queryLines(frame.Dataset, sql + QStringLiteral("ORDER BY c.column_id"), frame.Terminator);
        });
    }
    if (frame.Options.Grants)
        script += privilegeSection(frame, false) + privilegeSection(frame, true);
    return script;
}

// The row is looked up before anything is written, so a sequence that is not found gives an empty
// text and no DROP. START WITH takes LAST_NUMBER, which lets the copy go on from where the source
// stands: with 121 there, the copy begins at 121 and not at MINVALUE.
QString sequenceScript(TOraScriptFrame &frame)
{
    // Oracle accepts no cache below 2, so sizes of 0 and 1, and an unknown size, are written as
    // NOCACHE; 20 gives CACHE 20. The numbers are also fetched through to_char, so that large
    // limits reach the attributes as the server's text.
    QString sql = QStringLiteral(
        "SELECT 'CREATE SEQUENCE :OBJ_NAME' || chr(10) || '  MINVALUE ' || MIN_VALUE || chr(10) || '  MAXVALUE ' || "
        "MAX_VALUE || chr(10) || '  START WITH ' || LAST_NUMBER || chr(10) || '  INCREMENT BY ' || INCREMENT_BY || "
        "chr(10) || CASE WHEN NVL(CACHE_SIZE, 0) > 1 THEN '  CACHE ' || CACHE_SIZE ELSE '  NOCACHE ' END || chr(10) || "
        "'  ' || decode(CYCLE_FLAG,'N','NOCYCLE','CYCLE') || chr(10) || '  ' || "
        "decode(ORDER_FLAG,'N','NOORDER','ORDER') "
        "|| chr(59) As TEXT, to_char(MIN_VALUE) as MIN_VALUE, to_char(MAX_VALUE) as MAX_VALUE, to_char(LAST_NUMBER) as "
        "LAST_NUMBER, to_char(INCREMENT_BY) as INCREMENT_BY, to_char(CACHE_SIZE) as CACHE_SIZE, CYCLE_FLAG, ORDER_FLAG "
        "FROM ");
    const auto q = objectRow(frame, sql, frame.Target, QStringLiteral("SEQUENCES"), QStringLiteral("SEQUENCE_NAME"),
                             QStringLiteral("SEQUENCE_OWNER"));
    if (q->Eof())
        return QString();
    for (const char *name :
         {"MIN_VALUE", "MAX_VALUE", "LAST_NUMBER", "INCREMENT_BY", "CACHE_SIZE", "CYCLE_FLAG", "ORDER_FLAG"})
        frame.AddAttribute(QString::fromLatin1(name), q->Text(QString::fromLatin1(name)));
    return frame.Drop(QStringLiteral("SEQUENCE")) + q->Text(QStringLiteral("TEXT"));
}

QString databaseLinkScript(TOraScriptFrame &frame)
{
    // A link without a user name connects as whoever uses it, so the CONNECT TO line is written
    // only when one is stored. The host goes between quotes, which are doubled here because they
    // stand inside a literal.
    QString sql = QStringLiteral("SELECT 'CREATE DATABASE LINK :OBJ_NAME' || chr(10) || case when USERNAME is not null "
                                 "then '  CONNECT TO ' || USERNAME || chr(10) end || '  USING ''' || Trim(HOST) || "
                                 "''''||chr(59) As TEXT, USERNAME, HOST, created FROM ");
    // A link is made in the schema of whoever runs the script.
    const auto q = objectRow(frame, sql, frame.ShortTarget, QStringLiteral("DB_LINKS"), QStringLiteral("DB_LINK"),
                             QStringLiteral("OWNER"));
    if (q->Eof())
        return QString();
    frame.AddAttribute(QStringLiteral("CREATED"), q->Text(QStringLiteral("CREATED")));
    frame.AddAttribute(QStringLiteral("USERNAME"), q->Text(QStringLiteral("USERNAME")));
    frame.AddAttribute(QStringLiteral("HOST"), q->Text(QStringLiteral("HOST")).trimmed());
    // frame.Drop would name the owner as well, so the DROP is asked for here with the short name,
    // to match the CREATE above.
    return OraDropStatement(frame.ShortTarget, QStringLiteral("DATABASE LINK"), &frame.Options,
                            frame.BareStatementTerminator)
           + q->Text(QStringLiteral("TEXT"));
}

QString directoryScript(TOraScriptFrame &frame)
{
    QString script = frame.Drop(QStringLiteral("DIRECTORY"))
                     + ScriptSectionHead(QStringLiteral("Create directory"), ddORA);
    try {
        QString sql = QStringLiteral("SELECT 'CREATE OR REPLACE DIRECTORY :OBJ_NAME'||Chr(10)||'as'||Chr(10)||''''||"
                                     "DIRECTORY_PATH||''''||chr(59) AS TEXT, DIRECTORY_PATH FROM ");
        sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
        TCatalogQuery q(frame.Dataset, sql + frame.ViewPrefix + QStringLiteral("DIRECTORIES WHERE DIRECTORY_NAME = '")
                                           + esc(frame.Source) + u'\'' + ownerClause(frame, QStringLiteral("OWNER")));
        if (!q.Eof()) {
            script += q.Text(0).trimmed() + frame.Terminator + QStringView(ScriptLineBreak);
            frame.AddAttribute(QStringLiteral("DIRECTORY_PATH"), q.Text(QStringLiteral("DIRECTORY_PATH")));
        }
    } catch (const Exception &) {
        // Ignored: a directory that cannot be read is marked in the script.
        return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
    // A directory has no columns, so object privileges are all there is to ask for.
    if (frame.Options.Grants)
        script += privilegeSection(frame, false);
    return script;
}

bool isIdentifierChar(QChar c)
{
    // Oracle allows "$" and "#" in unquoted names. Without them here, EMP would be found inside
    // EMP$LOG.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Where the name stands in a line as a whole identifier: "ACK" is not found
// inside "PACKAGE". -1 when it is not there.
qsizetype findWholeName(const QString &line, const QString &needle)
{
    const bool quoted = needle.startsWith(u'"');
    // A hit inside a longer name moves the search on by one character. Looking for PKG in "PKG_A
    // PKG", position 0 is refused because "_" follows, and 6 is returned. A quoted name carries
    // its own borders and is taken at once.
    for (qsizetype at = line.indexOf(needle); at >= 0; at = line.indexOf(needle, at + 1)) {
        const qsizetype end = at + needle.size();
        if (quoted
            || ((at == 0 || !isIdentifierChar(line.at(at - 1)))
                && (end >= line.size() || !isIdentifierChar(line.at(end)))))
            return at;
    }
    return -1;
}

// The source's name in one line of its code replaced by the target's; the
// first line names the object as the target is written unless an owner
// stands before the name there. A line without the name stays as it is.
QString renameInLine(const TOraScriptFrame &frame, const QString &line, bool firstLine)
{
    qsizetype at = -1;
    qsizetype length = frame.Source.size();
    // Such a name should stand quoted in the code, so that form is tried first and its length,
    // with the two quotes, is what gets cut out. If it is not there, the bare name is looked for
    // in its exact case.
    if (OraNeedsQuoting(frame.Source) || frame.Source != asciiUpper(frame.Source)) {
        const QString quoted = u'"' + frame.Source + u'"';
        at = findWholeName(line, quoted);
        if (at >= 0)
            length = quoted.size();
        else
            at = findWholeName(line, frame.Source);
    } else {
        // A plain name may be written in any case, as in "package Emp_Pkg". Searching the
        // upper-cased copy finds it, and the position is then used on the line itself.
        at = findWholeName(asciiUpper(line), frame.Source);
    }
    if (at < 0)
        return line;
    // In HR.EMP_PKG the owner is already written, so the short name follows it; the full target
    // would give HR.SCOTT.NEW_PKG. Without an owner, "PACKAGE EMP_PKG AS" becomes "PACKAGE
    // SCOTT.NEW_PKG AS". Lines after the first take the short name, since an END label or a
    // constructor carries no owner.
    const bool afterOwner = at > 0 && line.at(at - 1) == u'.';
    const QString replacement = firstLine && !afterOwner ? frame.Target : frame.ShortTarget;
    return line.left(at) + replacement + line.mid(at + length);
}

// The select list of the trigger query, its table named with its owner.
QString triggerSelect(const TOraScriptFrame &frame)
{
    // The first letter of TRIGGER_TYPE gives the timing, and the words EACH ROW in it give the row
    // clause. A type of BEFORE EACH ROW with the event INSERT comes out as BEFORE INSERT and FOR
    // EACH ROW, with the table between them. The body is fetched as a column of its own.
    QString sql = QStringLiteral(
        "SELECT 'CREATE OR REPLACE TRIGGER :OBJ_NAME' || chr(10) || ' ' || decode(substr(trigger_type, 1, 1 ), 'A', "
        "'AFTER', 'B', 'BEFORE', 'I', 'INSTEAD OF' ) || ' ' || triggering_event || chr(10) || ' ON ' || %OWNER% '\"' "
        "|| "
        "table_name || '\"' || chr(10) || ' ' || referencing_names || chr(10) || ' ' || decode(instr(trigger_type, "
        "'EACH "
        "ROW' ), 0, null, 'FOR EACH ROW' ) || chr(10) AS TEXT, trigger_body, status, referencing_names, "
        "BASE_OBJECT_TYPE, trigger_type, action_type, decode(substr(trigger_type, 1, 1 ), 'A', 'AFTER', 'B', 'BEFORE', "
        "'I', 'INSTEAD OF' ) || ' ' || triggering_event as triggering_event FROM ");
    // The owner is quoted and ends with its dot, giving "HR"."EMP" after ON. It is the source's
    // owner: the trigger is renamed, but its table is not.
    sql.replace(QStringLiteral("%OWNER%"), frame.Owner.isEmpty()
                                               ? QString()
                                               : QStringLiteral("'\"") + esc(frame.Owner) + QStringLiteral("\".'||"));
    return sql;
}

// Takes the stored source line by line and changes only what a new name needs. A trigger has a
// second way, through its own catalogue view, and a package or type calls back for its body. The
// lines are appended as they come, without a terminator behind the last.
QString storedCodeScript(TOraScriptFrame &frame, const QString &targetName)
{
    const bool java = frame.Type == QLatin1String("JAVA SOURCE");
    const bool trigger = frame.Type == QLatin1String("TRIGGER");
    QString script;
    try {
        // The order matters: the first line has to come first to receive the CREATE words, and the
        // rest must follow as it was written.
        TCatalogQuery q(frame.Dataset, QStringLiteral("SELECT LINE, TEXT FROM ") + frame.ViewPrefix
                                           + QStringLiteral("SOURCE WHERE NAME='") + esc(frame.Source)
                                           + QStringLiteral("' AND TYPE='") + esc(frame.Type) + u'\''
                                           + ownerClause(frame, QStringLiteral("OWNER"))
                                           + QStringLiteral(" ORDER BY LINE"));
        for (; !q.Eof(); q.Next()) {
            QString line = q.Text(QStringLiteral("TEXT"));
            if (q.Text(QStringLiteral("LINE")).trimmed() == QLatin1String("1")) {
                if (java) {
                    line = QStringLiteral("CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED ") + frame.Target
                           + QStringLiteral(" AS") + QStringView(ScriptLineBreak) + line;
                } else {
                    // Renaming comes before CREATE is added, so the search sees the line as it was
                    // stored. The text usually begins at the word PACKAGE or FUNCTION; a line that
                    // already starts with CREATE is left alone.
                    if (!frame.KeepsName)
                        line = renameInLine(frame, line, true);
                    if (!asciiUpper(line).startsWith(QLatin1String("CREATE")))
                        line = QStringLiteral("CREATE OR REPLACE ") + line;
                }
            } else if (!java && !frame.KeepsName) {
                line = renameInLine(frame, line, false);
            }
            script += line;
        }
    } catch (const Exception &) {
        // Ignored: a source that cannot be read is marked in the script; a trigger's is left empty.
        if (!trigger)
            return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
        // Lines read before the failure are thrown away. The test below then finds an empty script
        // and builds the trigger from the TRIGGERS view in place of a broken half.
        script.clear();
    }

    // The query serves two needs: a definition when the source gave none, and attributes when the
    // caller wants them. A trigger that was read well and has no attribute list skips it. Its
    // failure is not caught here.
    if (trigger && (script.isEmpty() || frame.Attributes)) {
        const auto q = objectRow(frame, triggerSelect(frame), frame.Target, QStringLiteral("TRIGGERS"),
                                 QStringLiteral("trigger_name"), QStringLiteral("OWNER"));
        if (!q->Eof()) {
            if (script.isEmpty())
                script = q->Text(QStringLiteral("TEXT")) + q->Text(QStringLiteral("TRIGGER_BODY"));
            for (const char *name :
                 {"TRIGGERING_EVENT", "BASE_OBJECT_TYPE", "REFERENCING_NAMES", "TRIGGER_TYPE", "ACTION_TYPE"})
                frame.AddAttribute(QString::fromLatin1(name), q->Text(QString::fromLatin1(name)));
            frame.AddAttribute(QStringLiteral("TRIGGER_STATUS"), q->Text(QStringLiteral("STATUS")));
        }
    }

    if (frame.Type == QLatin1String("PACKAGE") || frame.Type == QLatin1String("TYPE")) {
        // Source and Owner are bare by now, so they are quoted again before the nested call splits
        // and folds them once more. Without quotes a name like Emp_Pkg would turn into EMP_PKG and
        // the body would not be found.
        const QString source = frame.Owner.isEmpty() ? frame.SourceName()
                                                     : frame.SourceOwner() + u'.' + frame.SourceName();
        // The nested frame needs the terminator as it was given, because this frame has emptied a
        // ";". No attribute list is passed, so the body adds no second OWNER line. The call goes
        // one level deep, as PACKAGE BODY and TYPE BODY do not match the test above.
        script += frame.Terminator + QStringView(ScriptLineBreak)
                  + OraObjectScript(frame.Type + QStringLiteral(" BODY"), targetName, source,
                                    frame.BareStatementTerminator, frame.Dataset, &frame.Options, nullptr, QString());
    }
    // Bodies are not in this list, so the call for a body adds no grants and a package gets its
    // section once, at the end.
    const bool granted = frame.Type == QLatin1String("PACKAGE") || frame.Type == QLatin1String("PROCEDURE")
                         || frame.Type == QLatin1String("FUNCTION") || frame.Type == QLatin1String("TYPE");
    if (frame.Options.Grants && granted) {
        if (script.trimmed().endsWith(u';'))
            script = TrimRightText(script) + frame.Terminator + QStringView(ScriptLineBreak);
        script += privilegeSection(frame, false);
    }
    return script;
}

bool isStoredCode(const QString &type)
{
    // Both BODY types have to stand here although storedCodeScript asks for them itself, because
    // its nested call comes back through OraObjectScript.
    static const QStringList types = {QStringLiteral("PACKAGE"),     QStringLiteral("PACKAGE BODY"),
                                      QStringLiteral("PROCEDURE"),   QStringLiteral("FUNCTION"),
                                      QStringLiteral("JAVA SOURCE"), QStringLiteral("TYPE"),
                                      QStringLiteral("TYPE BODY"),   QStringLiteral("TRIGGER")};
    return types.contains(type);
}

// --- users, roles, profiles and jobs ---------------------------------------

// One titled section of GRANT lines: the query names the grantee as
// :OBJ_NAME and ends where the source's name is placed.
QString oraGrantSection(const TOraScriptFrame &frame, const QString &title, const QString &select, const QString &order)
{
    return ScriptSection(title, ddORA, [&] {
        // The select ends with the opening quote of the grantee, so the name and its closing quote
        // complete the condition. Rights are read for the source and granted to the target.
        QString sql = select;
        sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
        return queryLines(frame.Dataset, sql + esc(frame.Source) + QStringLiteral("' ") + order, frame.Terminator);
    });
}

void addUserAttributes(TOraScriptFrame &frame, const TCatalogQuery &q, bool withProfile)
{
    frame.AddAttribute(QStringLiteral("CREATED"), q.Text(QStringLiteral("CREATED")));
    frame.AddAttribute(QStringLiteral("DEFAULT_TABLESPACE"), q.Text(QStringLiteral("DEFAULT_TABLESPACE")));
    frame.AddAttribute(QStringLiteral("TEMPORARY_TABLESPACE"), q.Text(QStringLiteral("TEMPORARY_TABLESPACE")));
    // The view of the user's own account has no PROFILE column, and the query for it does not
    // select one; the caller passes false there.
    if (withProfile)
        frame.AddAttribute(QStringLiteral("PROFILE"), q.Text(QStringLiteral("PROFILE")));
    frame.AddAttribute(QStringLiteral("STATUS"), q.Text(QStringLiteral("ACCOUNT_STATUS")));
    frame.AddAttribute(QStringLiteral("LOCK_DATE"), q.Text(QStringLiteral("LOCK_DATE")));
    frame.AddAttribute(QStringLiteral("EXPIRY_DATE"), q.Text(QStringLiteral("EXPIRY_DATE")));
}

// Tries the DBA view first and falls back to the view of the user's own account. Where no
// definition can be had the marker is returned alone, without the DROP already composed, so the
// script does not remove a user it cannot create again.
QString oraUserScript(TOraScriptFrame &frame)
{
    QString script = frame.Drop(QStringLiteral("USER")) + ScriptSectionHead(QStringLiteral("Create user"), ddORA);
    // :PASSWORD is left in the text for whoever runs the script to fill in. The profile stands
    // last because the second attempt takes it out.
    QString sql = QStringLiteral(
        "SELECT 'CREATE USER :OBJ_NAME'||Chr(10)||'  IDENTIFIED BY :PASSWORD'||Chr(10)||'  DEFAULT TABLESPACE "
        "'||default_tablespace||Chr(10)||'  TEMPORARY TABLESPACE '||temporary_tablespace||Chr(10)||'  PROFILE "
        "'||profile||chr(59) as TEXT, default_tablespace, temporary_tablespace, profile, created, account_status, "
        "lock_date, "
        "expiry_date FROM ");
    sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
    sql += frame.ViewPrefix + QStringLiteral("USERS WHERE username = '") + esc(frame.Source) + u'\'';
    const QString marker = QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    try {
        TCatalogQuery q(frame.Dataset, sql);
        if (!q.Eof()) {
            script += q.Text(0).trimmed() + frame.Terminator + QStringView(ScriptLineBreak);
            addUserAttributes(frame, q, true);
        }
    } catch (const Exception &e) {
        // ORA-00942 is what Oracle reports for a view the session may not see. That is the one
        // error a smaller view can help with; others end with the marker. The smaller view holds
        // just the current user, hence the comparison of names that follows.
        if (!e.message().contains(QLatin1String("00942")))
            return marker;
        bool self = false;
        ignoreErrors("a current user that cannot be read is taken for another user",
                     [&] { self = OraGetCurrentUser(frame.Dataset).compare(frame.Source, Qt::CaseInsensitive) == 0; });
        if (!self) {
            // Another user's definition is not readable: only when he came.
            try {
                TCatalogQuery created(frame.Dataset,
                                      QStringLiteral("SELECT CREATED FROM SYS.ALL_USERS WHERE username = '")
                                          + esc(frame.Source) + u'\'');
                if (!created.Eof())
                    frame.AddAttribute(QStringLiteral("CREATED"), created.Text(QStringLiteral("CREATED")));
            } catch (const Exception &) {
                // Ignored: the creation date is a courtesy; the marker says enough.
            }
            return marker;
        }
        // The user's own definition, from the views every user reads; the
        // profile is not among them.
        sql.replace(QStringLiteral("SYS.DBA_"), QStringLiteral("SYS.USER_"));
        ReplaceFirst(sql, QStringLiteral(", profile,"), QStringLiteral(","));
        // The doubled quotes stand inside a literal, so the line reads PROFILE '?' and shows the
        // reader that the name is unknown. Without this change the query would still ask for a
        // column that is not in the view.
        ReplaceFirst(sql, QStringLiteral("PROFILE '||profile||chr(59) as TEXT,"),
                     QStringLiteral("PROFILE ''?'''||chr(59) as TEXT,"));
        try {
            TCatalogQuery q(frame.Dataset, sql);
            if (!q.Eof()) {
                script += q.Text(0).trimmed() + frame.Terminator + QStringView(ScriptLineBreak);
                addUserAttributes(frame, q, false);
            }
        } catch (const Exception &) {
            // Ignored: a user that cannot be read is marked in the script.
            return marker;
        }
    }
    if (!frame.Options.Grants)
        return script;
    // Roles, then system, object and column privileges.
    static const struct {
        const char16_t *title, *select, *order;
    } grants[] = {
        {u"Grant roles",
         u"SELECT 'GRANT '||granted_role||' TO :OBJ_NAME'||decode(ADMIN_OPTION, 'YES', ' WITH ADMIN OPTION')||chr(59) "
         u"as TEXT FROM sys.dba_role_privs WHERE grantee = '",
         u"ORDER BY granted_role"},
        {u"Grant system privileges",
         u"SELECT 'GRANT '||privilege||' TO :OBJ_NAME'||decode(ADMIN_OPTION, 'YES', ' WITH ADMIN OPTION')||chr(59) "
         u"as TEXT FROM sys.dba_sys_privs WHERE grantee = '",
         u"ORDER BY privilege"},
        {u"Grant object privileges",
         u"SELECT 'GRANT '||privilege||' ON '||owner||'.'||table_name||' TO :OBJ_NAME'||chr(59) "
         u"as TEXT FROM sys.dba_tab_privs WHERE grantee = '",
         u"ORDER BY owner, table_name, privilege"},
        {u"Grant column privileges",
         u"SELECT 'GRANT '||privilege||' ('||column_name||') ON '||owner||'.'||table_name||' "
         u"TO :OBJ_NAME'||DECODE(grantable, 'YES', ' WITH GRANT OPTION')||chr(59) as TEXT FROM "
         u"sys.dba_col_privs WHERE grantee = '",
         u"ORDER BY owner, table_name, column_name"},
    };
    // Roles are granted first, since a role can be made a default only after it has been granted
    // to the user.
    for (const auto &g : grants)
        script += oraGrantSection(frame, QString::fromUtf16(g.title), QString::fromUtf16(g.select),
                                  QString::fromUtf16(g.order));
    // All default roles go into a single ALTER USER, because each such statement replaces the list
    // set before it. Roles A and B give DEFAULT ROLE A, B. With no rows there is no list to write,
    // and the section body stays empty.
    script += ScriptSection(QStringLiteral("Set default roles"), ddORA, [&]() -> QString {
        TCatalogQuery q(frame.Dataset,
                        QStringLiteral("SELECT granted_role as TEXT FROM sys.dba_role_privs WHERE grantee = '")
                            + esc(frame.Source) + QStringLiteral("' and default_role = 'YES'"));
        QStringList roles;
        for (; !q.Eof(); q.Next())
            roles << q.Text(0).trimmed();
        if (roles.isEmpty())
            return QString();
        return QStringLiteral("ALTER USER ") + frame.Target + QStringView(ScriptLineBreak)
               + QStringLiteral("  DEFAULT ROLE ") + roles.join(QStringLiteral(", ")) + u';' + frame.Terminator
               + QStringView(ScriptLineBreak);
    });
    return script;
}

QString oraRoleScript(TOraScriptFrame &frame)
{
    QString script = frame.Drop(QStringLiteral("ROLE")) + ScriptSectionHead(QStringLiteral("Create role"), ddORA);
    try {
        // The password stays a placeholder for whoever runs the script.
        QString sql = QStringLiteral("SELECT 'CREATE ROLE :OBJ_NAME'||decode(PASSWORD_REQUIRED, 'YES', Chr(10)||'  "
                                     "IDENTIFIED BY :PASSWORD', '')||chr(59) FROM ");
        sql.replace(QStringLiteral(":OBJ_NAME"), esc(frame.Target));
        // The section call applies to the query's result and not to the whole script: it keeps the
        // text up to the first line break that queryLines adds, so one CREATE ROLE goes in. No row
        // leaves an empty text.
        script += queryLines(frame.Dataset,
                             sql + frame.ViewPrefix + QStringLiteral("ROLES WHERE role = '") + esc(frame.Source)
                                 + u'\'',
                             frame.Terminator)
                      .section(QStringView(ScriptLineBreak).toString(), 0, 0, QString::SectionIncludeTrailingSep);
    } catch (const Exception &) {
        // Ignored: a role that cannot be read is marked in the script.
        return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
    if (!frame.Options.Grants)
        return script;
    // The join with DBA_ROLES makes sure that the grantee is a role, so rights of a user with the
    // same name as the source are not mixed in. The three queries below do the same.
    script += oraGrantSection(frame, QStringLiteral("Grant role privileges"),
                              QStringLiteral(
                                  "SELECT 'GRANT '||rp.granted_role||' TO :OBJ_NAME'||decode(rp.ADMIN_OPTION, "
                                  "'YES', ' WITH ADMIN OPTION')||chr(59) as TEXT FROM sys.dba_roles r, "
                                  "sys.dba_role_privs rp WHERE r.role = rp.grantee AND grantee = '"),
                              QStringLiteral("ORDER BY rp.granted_role"));
    script += oraGrantSection(frame, QStringLiteral("Grant system privileges"),
                              QStringLiteral(
                                  "SELECT 'GRANT '||sp.privilege||' TO :OBJ_NAME'||decode(sp.ADMIN_OPTION, 'YES', "
                                  "' WITH ADMIN OPTION')||chr(59) as TEXT FROM dba_roles r, dba_sys_privs sp WHERE "
                                  "r.role = sp.grantee AND grantee = '"),
                              QStringLiteral("ORDER BY sp.privilege"));
    script += oraGrantSection(frame, QStringLiteral("Grant object privileges"),
                              QStringLiteral(
                                  "SELECT 'GRANT '||rp.privilege||' ON '||rp.OWNER||'.'||rp.TABLE_NAME||' TO "
                                  ":OBJ_NAME'||DECODE(GRANTABLE,'YES',' WITH GRANT OPTION')||chr(59) as TEXT FROM "
                                  "sys.dba_roles r, sys.dba_tab_privs rp WHERE r.role = rp.grantee AND rp.grantee "
                                  "= '"),
                              QStringLiteral("ORDER BY rp.owner, rp.table_name, rp.privilege"));
    script += oraGrantSection(frame, QStringLiteral("Grant column privileges"),
                              QStringLiteral(
                                  "SELECT 'GRANT '||rp.privilege||' ('||column_name||') ON '||owner||'.'||table_name"
                                  "||' TO :OBJ_NAME'||DECODE(grantable, 'YES', ' WITH GRANT OPTION')||chr(59) as TEXT "
                                  "FROM sys.dba_roles r, sys.dba_col_privs rp WHERE r.role = rp.grantee AND "
                                  "rp.grantee = '"),
                              QStringLiteral("ORDER BY rp.owner, rp.table_name, rp.column_name"));
    return script;
}

QString profileScript(TOraScriptFrame &frame)
{
    QString script = frame.Drop(QStringLiteral("PROFILE")) + ScriptSectionHead(QStringLiteral("Create profile"), ddORA);
    {
        // The block closes this query before the one for the users is opened. A failure here is
        // not caught and reaches the caller.
        TCatalogQuery q(frame.Dataset, QStringLiteral("SELECT RESOURCE_NAME, LIMIT FROM ") + frame.ViewPrefix
                                           + QStringLiteral("PROFILES WHERE PROFILE = '") + esc(frame.Source) + u'\'');
        script += QStringLiteral("CREATE PROFILE ") + frame.Target;
        // The word LIMIT needs at least one resource behind it, so it is written only when there
        // are rows.
        if (!q.Eof())
            script += QStringLiteral(" LIMIT") + QStringView(ScriptLineBreak);
        for (; !q.Eof(); q.Next()) {
            const QString resource = q.Text(QStringLiteral("RESOURCE_NAME")).trimmed();
            const QString limit = q.Text(QStringLiteral("LIMIT")).trimmed();
            script += QStringLiteral("  ") + resource + u' ' + limit + QStringView(ScriptLineBreak);
            frame.AddAttribute(resource, limit);
        }
    }
    // The last limit ends with a line break; trimming it puts the semicolon on the same line. With
    // no limits the statement ends right after the profile's name.
    script = TrimRightText(script) + u';' + QStringView(ScriptLineBreak) + frame.Terminator
             + QStringView(ScriptLineBreak);
    // The statements name the source's users and move them to the target profile, so running the
    // script for a copy changes the profile of existing users.
    script += ScriptSection(QStringLiteral("Add users to profile"), ddORA, [&] {
        TCatalogQuery q(frame.Dataset,
                        QStringLiteral("SELECT username FROM DBA_USERS WHERE profile = '") + esc(frame.Source) + u'\'');
        QString text;
        for (; !q.Eof(); q.Next())
            text += QStringLiteral("ALTER USER ") + OraQuoteDBObjectName(q.Text(0).trimmed(), true)
                    + QStringLiteral(" PROFILE ") + frame.Target + u';' + frame.Terminator
                    + QStringView(ScriptLineBreak);
        return text;
    });
    return script;
}

// The query runs on the DBA view, then on the ALL and USER views of a user
// who may not read it; Adjust rewrites it for each next view.
template <typename Read>
QString withViewFallbacks(const TOraScriptFrame &frame, QString sql, const QStringList &views,
                          const std::function<void(QString &, int)> &adjust, Read read)
{
    // Each try works on the SQL left by the one before, so Adjust has to turn the previous view
    // into the next. Only an error moves on: a query that runs but finds nothing ends the loop
    // with what Read returns. Read runs inside the try as well, so its own failure also leads to
    // the next view.
    for (int attempt = 0; attempt < views.size(); ++attempt) {
        if (attempt > 0)
            adjust(sql, attempt);
        try {
            TCatalogQuery q(frame.Dataset, sql);
            return read(q);
        } catch (const Exception &) {
            // Ignored: the next catalogue view is tried; after the last the script is marked.
        }
    }
    return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
}

QString dbmsJobScript(TOraScriptFrame &frame)
{
    QString job;
    try {
        // The job number is pasted into the query: only a number passes.
        job = WholeNumberText(frame.Source);
    } catch (const Exception &) {
        // Ignored: a job name that is not a number cannot be scripted; the script is marked.
        return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
    // NEXT_DATE is fetched as text in the mask that OraJobSubmitSQL writes into its to_date call.
    // Left to the session's date format, it would not fit that mask.
    const QString sql = QStringLiteral("SELECT job, what, to_char(next_date, 'dd-mm-yyyy hh24:mi:ss') as next_date, "
                                       "interval, last_date, failures, broken FROM sys.dba_jobs WHERE job = ")
                        + job
                        + (frame.Owner.isEmpty()
                               ? QStringLiteral("AND log_user = USER ")
                               : QStringLiteral("AND log_user = upper('") + esc(frame.Owner) + QStringLiteral("') "));
    const QStringList views = {QStringLiteral("dba_jobs"), QStringLiteral("all_jobs"), QStringLiteral("user_jobs")};
    return withViewFallbacks(
        frame, sql, views,
        [&](QString &text, int attempt) {
            text.replace(QStringLiteral("FROM sys.") + views.at(attempt - 1),
                         QStringLiteral("FROM sys.") + views.at(attempt));
        },
        [&](const TCatalogQuery &q) -> QString {
            // A job that is not there gives an empty text and not the marker, which stands for
            // views that could not be read.
            if (q.Eof())
                return QString();
            // The attributes are taken from the same row as the script, so the query must not be
            // moved on before this call.
            OraJobAttributes(frame.Attributes, q.DataSet());
            return OraJobSubmitSQL(q.Text(QStringLiteral("what")), q.Text(QStringLiteral("next_date")),
                                   q.Text(QStringLiteral("interval")))
                   + frame.Terminator + QStringView(ScriptLineBreak);
        });
}

QString schedulerJobScript(TOraScriptFrame &frame)
{
    QString script;
    QString text = OraGetMetadataDDL(QStringLiteral("JOB"), frame.Source, frame.Owner, frame.Dataset).trimmed();
    if (!text.isEmpty()) {
        // The job's name is exchanged wherever the server wrote it in quotes. The owner in front
        // of it stays, as the search covers the name and its own quotes alone. Both sides use the
        // catalogue's spelling, so a quoted target does not get its quotes twice.
        text.replace(u'"' + frame.Source + u'"', u'"' + catalogValue(frame.ShortTarget) + u'"');
        if (!text.endsWith(u';'))
            text += u';';
        script += frame.Drop(QStringLiteral("SCHEDULER JOB")) + ScriptSectionHead(QStringLiteral("Create job"), ddORA)
                  + text + frame.Terminator + QStringView(ScriptLineBreak);
    }
    // The rest reads attributes only, so without a list to fill the views are not queried at all.
    if (!frame.Attributes)
        return script;
    const QString sql = QStringLiteral("SELECT * FROM SYS.DBA_SCHEDULER_JOBS WHERE job_name = '") + esc(frame.Source)
                        + QStringLiteral("' ")
                        + (frame.Owner.isEmpty()
                               ? QStringLiteral("AND owner = USER ")
                               : QStringLiteral("AND owner = upper('") + esc(frame.Owner) + QStringLiteral("') "));
    // The three names passed as views just set the number of tries; the rewriting is done by the
    // function after them. It starts from the ALL view on the last try, because the second has
    // already put that name in.
    const QString attributes = withViewFallbacks(
        frame, sql, {QStringLiteral("DBA"), QStringLiteral("ALL"), QStringLiteral("USER")},
        [](QString &text, int attempt) {
            if (attempt == 1) {
                text.replace(QStringLiteral("FROM SYS.DBA_SCHEDULER_JOBS"),
                             QStringLiteral("FROM SYS.ALL_SCHEDULER_JOBS"));
                return;
            }
            text.replace(QStringLiteral("FROM SYS.ALL_SCHEDULER_JOBS"), QStringLiteral("FROM SYS.USER_SCHEDULER_JOBS"));
            // The user's own view has no owner column.
            const qsizetype cut = text.indexOf(QLatin1String("AND owner = "));
            if (cut >= 0)
                text.truncate(cut);
        },
        [&](const TCatalogQuery &q) -> QString {
            if (!q.Eof())
                OraSchedulerJobAttributes(frame.Attributes, q.DataSet());
            return QString();
        });
    // attributes is empty after a query that ran and holds the marker when none of the views could
    // be read, so the marker may follow a complete job script.
    return script + attributes;
}

} // namespace

QString OraExtentSizeText(qint64 Bytes)
{
    const double megabytes = double(Bytes) / 1024.0 / 1024.0;
    if (megabytes == std::floor(megabytes))
        return QString::number(qint64(megabytes)) + u'M';
    // nearbyint follows the rounding mode of the thread, so the mode is set for this one call and
    // put back. Halves go to the even number: 2560 bytes are 2.5 kilobytes and give 2K. Leaving
    // the mode changed would affect later arithmetic elsewhere.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double kilobytes = std::nearbyint(double(Bytes) / 1024.0);
    std::fesetround(previous);
    return QString::number(qint64(kilobytes)) + u'K';
}

// Settles the name and the real type before the script is made. Only TABLE needs a look into the
// catalogue, since callers may ask for a view under that type; other types go on as given.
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
        if (!oraIsQuoted(namePart))
            namePart = namePart.toUpper();
        // The same pairing as in the frame: the USER views without an owner, the ALL views
        // together with an owner condition.
        const QString prefix = ownerPart.isEmpty() ? QStringLiteral("SYS.USER_") : QStringLiteral("SYS.ALL_");
        const QString ownerCondition = ownerPart.isEmpty()
                                           ? QString()
                                           : QStringLiteral(" AND OWNER='") + esc(catalogValue(ownerPart)) + u'\'';
        try {
            const bool table = !CatalogScalar(Dataset, QStringLiteral("select 1 from ") + prefix
                                                           + QStringLiteral("TABLES where table_name = '")
                                                           + esc(catalogValue(namePart)) + u'\'' + ownerCondition)
                                    .isEmpty();
            // The views are asked only when no table has the name. The TYPE entry tells the caller
            // that the type was changed. With ViewAsTable the frame turns such a view back into a
            // table, this time knowing that it reads a view's columns.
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
    // One name serves as target and source, so the script recreates the object itself. With an
    // owner in it the frame's KeepsName is false, which puts the owner into the CREATE line, and
    // SameObject is true, which holds back the copying of rows.
    const QString handedOn = ownerPart.isEmpty() ? namePart : ownerPart + u'.' + namePart;
    return OraObjectScript(type, handedOn, handedOn, Terminator, Dataset, Options, Attributes, ColumnDDL);
}

QString OraObjectScript(const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                        const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                        TStrings *Attributes, const QString &ColumnDDL)
{
    // The frame is made first because it may change the type, so the tests below must look at
    // frame.Type and not at ObjectType. The raw TargetName is still passed to storedCodeScript,
    // which needs it to build a second frame for the body.
    TOraScriptFrame frame(ObjectType, TargetName, SourceName, Terminator, Dataset, Options, Attributes);
    if (frame.Type == QLatin1String("TABLE"))
        return oraTableScript(frame, ColumnDDL);
    if (frame.Type == QLatin1String("VIEW"))
        return oraViewScript(frame);
    if (frame.Type == QLatin1String("SEQUENCE"))
        return sequenceScript(frame);
    if (frame.Type == QLatin1String("DATABASE LINK"))
        return databaseLinkScript(frame);
    if (frame.Type == QLatin1String("DIRECTORY"))
        return directoryScript(frame);
    if (isStoredCode(frame.Type))
        return storedCodeScript(frame, TargetName);
    if (frame.Type == QLatin1String("USER"))
        return oraUserScript(frame);
    if (frame.Type == QLatin1String("ROLE"))
        return oraRoleScript(frame);
    if (frame.Type == QLatin1String("PROFILE"))
        return profileScript(frame);
    if (frame.Type == QLatin1String("DBMS JOB"))
        return dbmsJobScript(frame);
    if (frame.Type == QLatin1String("JOB"))
        return schedulerJobScript(frame);
    // A type that is not known here gives an empty script and no error.
    return QString();
}

} // namespace tabulix
