/*
 * Writes SQL Server scripts for one object: the stored definition of a procedure, function or
 * view, or a table built from the catalogue with its optional data copy, comments, constraints and
 * indexes. A request for an existing object first settles its schema and whether a "table" is
 * really a view, then passes the same name as source and target. The general entry point splits
 * both names, decides whether the target is a copy, and hands over to the definition path or the
 * table path. The paths share the caller's dataset, so one catalogue read is finished before the
 * next step uses it. Catalogue errors are caught where another query or a shorter script can stand
 * in; the others reach the caller.
 */
#include "wzcommon/dialects/wzMSSQLScripts.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzMSSQLConstraints.h"
#include "wzcommon/dialects/wzUtils_MSSQL.h"
#include "wzcommon/foundation/wzColDefs.h"

namespace tabulix {

namespace {

// One side of a script: the name as the caller gave it and its parts.
struct TMSSQLObjectName {
    // The given name is kept beside its parts because a stored definition is searched for the
    // spelling the caller used before the shorter forms are tried.
    QString given, object, schema, database;

    // With split false the whole name becomes the object part, and schema and database stay empty.
    // Users and roles come this way, since a dot in their name separates nothing.
    TMSSQLObjectName(const QString &name, const QString &defaultSchema, TDataSet *dataset, bool split) : given(name)
    {
        if (split)
            MSSQLSplitObjectName(name, defaultSchema, dataset, true, object, schema, database);
        else
            object = name;
    }
    // database.schema.object without quotes or brackets.
    QString plainFullName() const
    {
        QStringList parts;
        // Empty parts are skipped so that no stray dot appears: without a database, schema dbo and
        // object Orders give "dbo.Orders", and without a schema just "Orders".
        for (const QString &part : {database, schema, object}) {
            if (!part.isEmpty())
                parts << MSSQLBareName(part);
        }
        return parts.join(u'.');
    }
    // [schema].[object], each part bracketed where it needs it.
    QString quoted() const
    {
        // The database part is left out on purpose of this form: it names the object inside the
        // database where the script runs.
        const QString name = MSSQLQuoteDBObjectName(object, QString(), true);
        return schema.isEmpty() ? name : MSSQLQuoteDBObjectName(schema, QString(), true) + u'.' + name;
    }
};

// Builds a Unicode literal for a catalogue comparison. Without the N prefix the server converts
// the text to the code page of the database, and a name with characters outside it would no longer
// match. Brackets and quotes go first because the catalogue stores names without them.
QString nameLiteral(const QString &name)
{
    return u'N' + SQLLiteral(MSSQLBareName(name), ddMSSQL);
}

// The whole definition of a module, as the server keeps it.
QString wholeDefinitionQuery(const QString &type, const TMSSQLObjectName &source)
{
    // The type codes keep a name from matching an object of another kind. Any type other than
    // PROCEDURE or FUNCTION is read as a view, so callers must pass one of the three.
    QString kinds;
    if (type == QLatin1String("PROCEDURE"))
        kinds = QStringLiteral("'P', 'PC'");
    else if (type == QLatin1String("FUNCTION"))
        kinds = QStringLiteral("'FN', 'IF', 'TF', 'FS', 'FT'");
    else
        kinds = QStringLiteral("'V'");
    QString sql = QStringLiteral("SELECT m.definition AS Object_Text FROM sys.sql_modules m JOIN sys.objects o ON "
                                 "o.object_id = m.object_id JOIN sys.schemas s ON s.schema_id = o.schema_id WHERE "
                                 "o.type IN (")
                  + kinds + QStringLiteral(") AND o.name = ") + nameLiteral(source.object);
    // Without a schema the query can match the same name in several schemas, and the reader takes
    // whichever row comes first.
    if (!source.schema.isEmpty())
        sql += QStringLiteral(" AND s.name = ") + nameLiteral(source.schema);
    return sql;
}

// The older catalogue queries, tried in turn when the whole read fails.
QStringList definitionQueries(const QString &type, const TMSSQLObjectName &source)
{
    const QString object = SQLLiteral(MSSQLBareName(source.object), ddMSSQL);
    const QString schema = SQLLiteral(MSSQLBareName(source.schema), ddMSSQL);
    const bool withSchema = !source.schema.isEmpty();
    // The order matters: the caller stops at the first of these queries that runs without an
    // error, so a later one is reached only when those before it failed.
    QStringList queries;
    if (type == QLatin1String("PROCEDURE")) {
        // For the source dbo.GetOrders this filters on ROUTINE_NAME 'GetOrders' and ROUTINE_SCHEMA
        // 'dbo'. The same condition ends each procedure query, so they look for the same routine
        // and differ only in how they fetch its text.
        const QString condition =
            QStringLiteral(" where ROUTINE_NAME = ") + object
            + (withSchema ? QStringLiteral(" AND ROUTINE_SCHEMA = ") + schema : QString());
        queries << QStringLiteral("select distinct routine_definition AS Object_Text from information_schema.ROUTINES")
                       + condition
                << QStringLiteral("select distinct object_definition(object_id(routine_schema + '.' + routine_name)) "
                                  "AS Object_Text from information_schema.ROUTINES")
                       + condition
                << QStringLiteral("select distinct cast(object_definition(object_id(routine_schema + '.' + "
                                  "routine_name)) AS varchar(128)) AS Object_Text from information_schema.ROUTINES")
                       + condition;
    } else if (type == QLatin1String("FUNCTION")) {
        const QString owner = withSchema ? QStringLiteral(" AND u.NAME = ") + schema : QString();
        queries << QStringLiteral("SELECT   cast(m.definition as varchar(4000)) As Object_Text FROM sys.sql_modules AS "
                                  "m INNER JOIN sys.all_objects AS p ON m.object_id = p.object_id LEFT JOIN "
                                  "sys.schemas u ON p.schema_id = u.schema_id where p.type in "
                                  "('IF','TF','FN','if','tf','fn') AND p.NAME = ")
                       + object + owner;
        const QString procedures = QStringLiteral("SELECT   cast(m.definition as varchar(4000)) As Object_Text FROM "
                                                  "sys.sql_modules AS m INNER JOIN sys.procedures AS p ON m.object_id = "
                                                  "p.object_id LEFT JOIN sysusers u ON p.uid = u.uid where p.NAME = ")
                                   + object + owner;
        queries << procedures << procedures;
    } else {
        queries << QStringLiteral("SELECT   cast(view_definition as varchar(4000)) As Object_Text FROM "
                                  "INFORMATION_SCHEMA.VIEWS WHERE TABLE_NAME = ")
                       + object + (withSchema ? QStringLiteral(" AND TABLE_SCHEMA = ") + schema : QString());
    }
    return queries;
}

// The first field of the first row; false when the query returns no row.
bool readFirst(TDataSet *dataset, const QString &sql, QString &text)
{
    TCatalogQuery q(dataset, sql);
    // The caller's text is left untouched when there is no row, so the return value, not the text,
    // tells whether something was found.
    if (q.Eof())
        return false;
    text = q.Text(0).trimmed();
    return true;
}

// A definition of the source rewritten for the target: its name as given,
// else its plain full name, else its object name.
void renameDefinition(QString &text, const TMSSQLObjectName &source, const TMSSQLObjectName &target)
{
    // The longest, most specific spelling is tried first. Starting with the bare object name could
    // hit an earlier word in the text that merely contains it. Only the first occurrence is
    // replaced, so later mentions in the body still refer to the source.
    if (text.contains(source.given))
        ReplaceFirst(text, source.given, target.given);
    else if (text.contains(source.plainFullName()))
        ReplaceFirst(text, source.plainFullName(), target.plainFullName());
    else
        ReplaceFirst(text, source.object, target.object);
}

// Returns the DROP statement, if the options ask for one, followed by the definition, renamed when
// it is a copy. An empty result means that neither the catalogue queries nor OBJECT_DEFINITION
// gave any text.
QString definitionScript(const QString &type, const TMSSQLObjectName &source, const TMSSQLObjectName &target, bool copy,
                         const QString &terminator, TDataSet *dataset, const TDBObjectScriptOptions *options)
{
    QString result;
    // Objects of the sys schema skip these queries and go straight to OBJECT_DEFINITION below,
    // which also covers system objects.
    if (source.schema.compare(QLatin1String("SYS"), Qt::CaseInsensitive) != 0) {
        QString text;
        bool found = false;
        // Read whole first: the older queries cut long or non-Latin code.
        QStringList queries = definitionQueries(type, source);
        queries.prepend(wholeDefinitionQuery(type, source));
        // Query 0 is the whole read. If it runs but finds nothing, query 1 is still tried; if
        // query 1 then runs and finds nothing, the loop ends there. If query 1 throws instead,
        // query 2 follows, and so on to the end of the list.
        for (qsizetype i = 0; i < queries.size(); ++i) {
            try {
                found = readFirst(dataset, queries.at(i), text);
                // A module the whole read does not find goes on to the older
                // queries; theirs is the last word.
                if (found || i > 0)
                    break;
            } catch (const Exception &) {
                // Ignored: the next, older catalogue query is tried.
            }
        }
        if (found) {
            // The DROP names the target, not the source, so scripting a copy never drops the
            // object it is copied from.
            result = MSSQLDropStatement(target.quoted(), type, options, terminator) + text;
            if (copy)
                renameDefinition(result, source, target);
        }
    }
    if (!result.isEmpty())
        return result;
    // Last resort, by object id instead of by catalogue name. The text is taken alone here,
    // without a DROP statement in front of it.
    try {
        readFirst(dataset,
                  QStringLiteral("SELECT OBJECT_DEFINITION (OBJECT_ID(") + nameLiteral(source.plainFullName())
                      + QStringLiteral("))"),
                  result);
    } catch (const Exception &) {
        // Ignored: a definition that cannot be read is marked in the script by the caller.
        result.clear();
    }
    if (copy)
        ReplaceFirst(result, source.plainFullName(), target.plainFullName());
    return result;
}

// Writes the sections in a fixed order: table, data, comments, constraints, indexes. Data comes
// before the separate constraints and indexes, so rows are loaded into a bare table and the
// constraints are checked when they are added afterwards.
QString mssqlTableScript(const TMSSQLObjectName &source, const TMSSQLObjectName &target, bool copy,
                         const QString &terminator, TDataSet *dataset, const TDBObjectScriptOptions *options,
                         TStrings *attributes, const QString &columnDDL)
{
    QString script;
    TwzColDefs colDefs;
    colDefs.SetDBDrv(ddMSSQL);
    // Data is copied only into a different table; for the object itself the INSERT would double
    // its own rows.
    const bool copyData = copy && options && options->CopyData;
    const bool inlineConstraints = options && options->InlineConstraints;
    const QString targetName = target.quoted();

    // The checks flag fills both the unique and the check argument, so the check constraint option
    // also governs unique constraints. Passing attrs turns on the filling of attributes; with null
    // a scratch object satisfies the reference parameter and nothing is collected.
    auto constraints = [&](bool primaryKey, bool foreignKeys, bool checks, bool inlineForm, const QString &prefix,
                           TDBConstraintAttrs *attrs) {
        TDBConstraintAttrs scratch;
        return MSSQLGetConstraintDDL(dataset, source.given, source.schema, target.given, target.schema, prefix,
                                     terminator, primaryKey, foreignKeys, checks, checks, inlineForm, attrs != nullptr,
                                     attrs ? *attrs : scratch);
    };

    // Without options the table is still created; that is the default script.
    if (!options || options->CreateTable) {
        QString columns = columnDDL;
        // Column text from the caller wins and saves the catalogue read, but then colDefs stays
        // empty, which the data copy has to make up for. The definitions are collected here only
        // if that copy will need them.
        if (columns.isEmpty())
            columns = MSSQLGetColumnDefs(dataset, source.object, source.schema, copyData ? &colDefs : nullptr);
        // No columns means the table could not be described, so neither DROP nor CREATE is
        // written: a DROP alone would remove a table that the script cannot rebuild.
        if (!columns.isEmpty()) {
            script += MSSQLDropStatement(targetName, QStringLiteral("TABLE"), options, terminator)
                      + ScriptSectionHead(QStringView(SectionCreateTable).toString(), ddMSSQL)
                      + QStringLiteral("CREATE TABLE ") + targetName + QStringLiteral(" (\r\n");
            QString inlineText;
            if (inlineConstraints) {
                try {
                    TDBConstraintAttrs attrs;
                    inlineText = constraints(options->PrimaryKey, options->ForeignKeys, options->CheckConstraints,
                                             true, QStringLiteral("  "), &attrs);
                } catch (const Exception &) {
                    // Ignored: constraints that cannot be read inline are left to the separate statements.
                    inlineText.clear();
                }
            }
            // The column text is trimmed at its end so that the comma follows the last column
            // directly and the constraints continue the same list inside the parentheses.
            if (!inlineText.isEmpty())
                script += TrimRightText(columns) + QStringLiteral(",\r\n") + inlineText;
            else
                script += columns;
            script += u')' + terminator + QStringView(ScriptLineBreak);
        }
    }

    if (copyData) {
        script += ScriptSectionHead(QStringView(SectionCopyTableData).toString(), ddMSSQL);
        // The columns decide between a plain copy and one with a column list;
        // a caller that handed the column text in has not read them.
        if (colDefs.Count() == 0)
            MSSQLGetColumnDefs(dataset, source.object, source.schema, &colDefs);
        const QString sourceName = source.quoted();
        // The server accepts explicit identity values only with IDENTITY_INSERT on and a column
        // list, and it refuses values for computed columns. Either case rules out the plain SELECT
        // *.
        const bool identity = colDefs.NeedIdentityInsert();
        if (identity || colDefs.HasComputed()) {
            const QString list = GetCommaSeparated(colDefs, false, 80);
            if (identity)
                script += QStringLiteral("SET IDENTITY_INSERT ") + targetName + QStringLiteral(" ON") + terminator
                          + QStringView(ScriptLineBreak);
            script += QStringLiteral("INSERT INTO ") + targetName + u'(' + list + QStringLiteral(")\r\nSELECT ") + list
                      + QStringLiteral("\r\nFROM ") + sourceName + terminator + QStringView(ScriptLineBreak);
            // A session can have IDENTITY_INSERT on for just one table at a time, so it must be
            // switched off before a following script can use it for another table.
            if (identity)
                script += QStringLiteral("SET IDENTITY_INSERT ") + targetName + QStringLiteral(" OFF") + terminator
                          + QStringView(ScriptLineBreak);
        } else {
            script += QStringLiteral("INSERT INTO ") + targetName + QStringLiteral("\r\nSELECT * FROM ") + sourceName
                      + terminator + QStringView(ScriptLineBreak);
        }
    }
    // The sections below each depend on an option, so without options the script ends after the
    // CREATE TABLE.
    if (!options)
        return script;

    if (options->ObjectComments) {
        script += ScriptSection(QStringView(SectionObjectComments).toString(), ddMSSQL, [&]() -> QString {
            const QString comment = MSSQLGetTableComment(QString(), source.object, source.schema, dataset);
            if (comment.isEmpty())
                return QString();
            // The comment is also handed to the caller as a COMMENTS entry. Add appends, so a list
            // used for several tables collects one entry for each comment found.
            if (attributes)
                attributes->Add(QStringLiteral("COMMENTS=") + comment);
            return MSSQLTableCommentSQL(QString(), target.object, target.schema, comment, terminator, dataset, false,
                                        false)
                   + QStringView(ScriptLineBreak);
        });
    }
    if (options->ColumnComments) {
        script += ScriptSection(QStringView(SectionColumnComments).toString(), ddMSSQL, [&]() -> QString {
            // Joining minor_id to column_id keeps column descriptions only: a property of the
            // table itself has minor_id 0, which no column has.
            QString sql = QStringLiteral("SELECT c.column_id, c.name, ep.value FROM sys.extended_properties ep JOIN "
                                         "sys.objects o ON o.object_id = ep.major_id AND o.name = ")
                          + SQLLiteral(MSSQLBareName(source.object), ddMSSQL)
                          + QStringLiteral(" JOIN sys.columns c ON c.column_id = ep.minor_id AND c.object_id = "
                                           "ep.major_id ");
            if (!source.schema.isEmpty())
                sql += QStringLiteral("JOIN sys.schemas s ON s.schema_id = o.schema_id AND s.name = ")
                       + SQLLiteral(MSSQLBareName(source.schema), ddMSSQL) + u' ';
            sql += QStringLiteral("ORDER BY c.column_id");
            // Names and values are read out first, and the inner block ends the query before the
            // loop below passes the same dataset to MSSQLColumnCommentSQL. Building the statements
            // while reading could disturb the open result.
            QStringList rows;
            {
                TCatalogQuery q(dataset, sql);
                for (; !q.Eof(); q.Next())
                    rows << q.Text(QStringLiteral("name")).trimmed() << q.Text(QStringLiteral("value")).trimmed();
            }
            QString text;
            // The list holds name and value in turn: two columns give four entries, visited at i =
            // 0 and i = 2.
            for (qsizetype i = 0; i + 1 < rows.size(); i += 2)
                text += MSSQLColumnCommentSQL(QString(), target.object, target.schema, rows.at(i), rows.at(i + 1),
                                              terminator, dataset, false, false)
                        + QStringView(ScriptLineBreak);
            return text;
        });
    }
    if (!inlineConstraints) {
        // Unique constraints, written together with the checks, and the primary key come before
        // the foreign keys, because a foreign key that refers to its own table needs the
        // referenced key to exist already.
        if (options->CheckConstraints)
            script += ScriptSection(QStringView(SectionCheckConstraints).toString(), ddMSSQL,
                                    [&] { return constraints(false, false, true, false, QString(), nullptr); });
        if (options->PrimaryKey)
            script += ScriptSection(QStringView(SectionPrimaryKey).toString(), ddMSSQL,
                                    [&] { return constraints(true, false, false, false, QString(), nullptr); });
        if (options->ForeignKeys)
            script += ScriptSection(QStringView(SectionForeignKeys).toString(), ddMSSQL,
                                    [&] { return constraints(false, true, false, false, QString(), nullptr); });
    }
    if (options->Indexes) {
        // The primary key is left out because its constraint creates its index; writing it here as
        // well would repeat it.
        script += ScriptSection(QStringView(SectionIndices).toString(), ddMSSQL, [&]() -> QString {
            TDBIndexAttrs attrs;
            return MSSQLGetIndexDDL(dataset, source.given, source.schema, target.given, target.schema,
                                    QStringLiteral(";"), terminator, mikNoPrimaryKey, false, attrs);
        });
    }
    return script;
}

} // namespace

// Scripts an existing object under its own name. The name is completed with a schema, and a TABLE
// that the catalogue knows as a view becomes a VIEW, before the general function does the writing.
QString MSSQLGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &SchemaName,
                            const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                            TStrings *Attributes, const QString &ColumnDDL)
{
    QString type = ObjectType;
    QString name = ObjectName;
    const bool split = type != QLatin1String("USER") && type != QLatin1String("ROLE");
    if (split) {
        QString object, schema, database;
        MSSQLSplitObjectName(ObjectName, SchemaName, Dataset, true, object, schema, database);
        // The caller's schema has already been offered as the default when splitting; the current
        // schema is asked for only if none came out of that.
        if (schema.isEmpty()) {
            try {
                schema = MSSQLGetCurrentSchema(Dataset);
            } catch (const Exception &) {
                // Ignored: without a current schema the name is scripted as written.
                schema.clear();
            }
        }
        if (type == QLatin1String("TABLE")) {
            // sys.views lists user-defined views only, so views of the sys schema have to be
            // looked up in sys.system_views.
            QString sql = QStringLiteral("select 1 ")
                          + (schema.toLower() == QLatin1String("sys") ? QStringLiteral("from sys.system_views v ")
                                                                      : QStringLiteral("from sys.views v "));
            if (!schema.isEmpty())
                sql += QStringLiteral("left join sys.schemas s on s.schema_id = v.schema_id ");
            sql += QStringLiteral("where v.name = ") + SQLLiteral(object, ddMSSQL) + u' ';
            if (!schema.isEmpty())
                sql += QStringLiteral("and s.name = ") + SQLLiteral(schema, ddMSSQL);
            try {
                TCatalogQuery q(Dataset, sql);
                if (!q.Eof()) {
                    // The changed type leads to the stored definition instead of a CREATE TABLE,
                    // and the TYPE attribute tells the caller that the object is not the table it
                    // asked for.
                    type = QStringLiteral("VIEW");
                    if (Attributes)
                        Attributes->SetValue(QStringLiteral("TYPE"), QStringLiteral("VIEW"));
                }
            } catch (const Exception &) {
                // Not known as a view: scripted as the table asked for.
            }
        }
        // The schema is written into the name so that the split in the next function finds it
        // again: Orders with current schema dbo is passed on as "dbo.Orders".
        name = schema.isEmpty() ? object : schema + u'.' + object;
    }
    // Source and target are the same here, so this is not a copy: no rows are copied, and a
    // definition keeps its name.
    return MSSQLObjectScript(type, name, SchemaName, name, SchemaName, Terminator, Dataset, Options, Attributes,
                             ColumnDDL);
}

// Dispatches by type and is the entry for copies, where target and source may differ in name or
// schema. Each name is completed with its own default schema. Type names are compared exactly, so
// they must come in upper case.
QString MSSQLObjectScript(const QString &ObjectType, const QString &TargetName, const QString &DefaultSchema,
                          const QString &SourceName, const QString &SourceSchema, const QString &Terminator,
                          TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                          const QString &ColumnDDL)
{
    QString type = ObjectType;
    // Done before the dispatch, so a view is then written from its columns, with its data if asked
    // for. This also holds for a view that was requested as a TABLE and recognised in
    // MSSQLGetDBObjectDDL.
    if (type == QLatin1String("VIEW") && Options && Options->ViewAsTable)
        type = QStringLiteral("TABLE");
    const bool split = type != QLatin1String("USER") && type != QLatin1String("ROLE");
    const TMSSQLObjectName target(TargetName, DefaultSchema, Dataset, split);
    const TMSSQLObjectName source(SourceName, SourceSchema, Dataset, split);
    // A target in another schema is a copy even under the same name.
    const bool copy = !ScriptTargetIsSource(MSSQLBareName(source.object), MSSQLBareName(source.schema),
                                            MSSQLBareName(target.object), MSSQLBareName(target.schema));

    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("VIEW"))
        return definitionScript(type, source, target, copy, Terminator, Dataset, Options);
    if (type == QLatin1String("TABLE"))
        return mssqlTableScript(source, target, copy, Terminator, Dataset, Options, Attributes, ColumnDDL);
    // Other types, USER and ROLE among them, have no script here and give an empty string, not an
    // error.
    return QString();
}

} // namespace tabulix
