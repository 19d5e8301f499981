/*
 * Writes the script of a MySQL table, view, routine or user account from the catalogue, for the
 * object itself or for a copy under another name or in another database. MySQLGetDBObjectDDL
 * passes one name as both source and target to MySQLObjectScript, which picks a builder by type.
 * The builders read from the source and write statements for the target. The table builder adds
 * its sections in a fixed order and hands the constraints it wrote to the index section, so that
 * their indexes are not scripted twice. Details found on the way go into Attributes, which may be
 * null, as name=value entries.
 */
#include "wzcommon/dialects/wzMySQLScripts.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dialects/wzMySQLConstraints.h"
#include "wzcommon/dialects/wzUtils_MySQL.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

namespace tabulix {

namespace {

QString mysqlQuoted(const QString &name)
{
    return MySQLQuoteDBObjectName(name, QString(), true);
}

// Nothing is unquoted here: object and schema names arrive bare from TMySQLObjectName, and the
// parts of an account are used as they stand.
QString mysqlLiteralBody(const QString &value)
{
    return SQLLiteralBody(value, ddMYSQL);
}

// One side of a script: object and database parts without backticks.
struct TMySQLObjectName {
    QString object, schema;

    TMySQLObjectName(const QString &name, const QString &defaultSchema, TDataSet *dataset)
    {
        MySQLSplitUnquoted(name, defaultSchema, dataset, object, schema);
    }
    // An empty schema is left out together with its dot, and the statement then applies to the
    // current database.
    QString quoted() const
    {
        return schema.isEmpty() ? mysqlQuoted(object) : mysqlQuoted(schema) + u'.' + mysqlQuoted(object);
    }
    // database.object as the statement builders split it again.
    QString qualified() const { return schema.isEmpty() ? object : schema + u'.' + object; }
};

void mysqlAddAttribute(TStrings *attributes, const QString &name, const QString &value)
{
    if (attributes)
        attributes->Add(name + u'=' + value);
}

QString sectionHead(const QString &title)
{
    return ScriptSectionHead(title, ddMYSQL);
}

// Line breaks count as blanks too. This lets a comma or terminator follow the last word directly,
// although the text pieces end with a line break.
void chopTrailingBlanks(QString &text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
}

// A user or host part of an account: quoted where it is not a plain word.
QString accountPart(const QString &part)
{
    // An empty part must be quoted as well, since an anonymous user is written as an empty
    // literal. A host of % becomes a literal too, while a plain word such as app stays bare.
    if (part.isEmpty() || HasNonIdentifierChars(part))
        return SQLLiteral(part, ddMYSQL);
    return part;
}

bool hasAutoIncrementColumn(TDataSet *dataset, const TMySQLObjectName &table)
{
    try {
        // A matching column gives the text 1 and no match an empty text. EXTRA can hold more than
        // one word, hence the LIKE.
        return !CatalogScalar(dataset, QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '")
                                           + mysqlLiteralBody(table.schema) + QStringLiteral("' AND TABLE_NAME = '")
                                           + mysqlLiteralBody(table.object)
                                           + QStringLiteral("' AND LOWER(EXTRA) LIKE '%auto_increment%'"))
                    .isEmpty();
    } catch (const Exception &) {
        // Ignored: a table whose columns cannot be read is taken as having no auto-increment column.
        return false;
    }
}

// The columns a copy takes the rows of: all ("*"), or, when the table has
// generated columns, which the server refuses values for, the others as a
// list in parentheses.
QString copiedColumns(TDataSet *dataset, const TMySQLObjectName &table)
{
    TCatalogQuery columns(dataset, QStringLiteral("SELECT COLUMN_NAME, GENERATION_EXPRESSION FROM "
                                                  "information_schema.COLUMNS WHERE TABLE_SCHEMA = '")
                                       + mysqlLiteralBody(table.schema) + QStringLiteral("' AND TABLE_NAME = '")
                                       + mysqlLiteralBody(table.object)
                                       + QStringLiteral("' ORDER BY ORDINAL_POSITION"));
    QStringList stored;
    bool generated = false;
    for (; !columns.Eof(); columns.Next()) {
        // The generation expression is empty for an ordinary column. With id, price and a
        // generated total, the list becomes id and price.
        if (!columns.Text(1).trimmed().isEmpty())
            generated = true;
        else
            stored << mysqlQuoted(columns.Text(0).trimmed());
    }
    // The caller uses the result twice, in parentheses after INSERT INTO and without them after
    // SELECT, so the star has to be told apart from a list there.
    if (!generated)
        return QStringLiteral("*");
    return u'(' + stored.join(QStringLiteral(", ")) + u')';
}

// The sections come in the order table, data, comments, constraints, indexes. Rows are thus copied
// before the separate constraints and indexes are added, and the server checks and builds those
// over the loaded rows.
QString mysqlTableScript(const TMySQLObjectName &source, const TMySQLObjectName &target, const QString &sourceName,
                         const QString &targetName, bool keepsName, const QString &terminator, TDataSet *dataset,
                         const TDBObjectScriptOptions *options, TStrings *attributes, const QString &columnDDL)
{
    // With null options this is false for any flag. The test for CreateTable below takes null as
    // yes, so such a call writes the CREATE TABLE statement and no further section.
    const auto on = [options](bool TDBObjectScriptOptions::*flag) { return options && options->*flag; };
    const bool inlineForm = on(&TDBObjectScriptOptions::InlineConstraints);
    QString script;
    QString columns = columnDDL;
    // The three flags tell the later sections what CREATE TABLE already holds: the columns with
    // their comments, the table comment, and the primary key.
    bool wroteCreate = false;
    bool commentWritten = false;
    bool primaryKeyInside = false;
    // Constraints this script writes; their own indexes are made by them.
    TDBConstraintAttrs constraints;

    if (!options || options->CreateTable) {
        // The caller's column text carries no COMMENT clauses; read again
        // when the columns' comments are asked for, or they would be lost.
        if (columns.isEmpty() || on(&TDBObjectScriptOptions::ColumnComments))
            columns = MySQLGetColumnDefs(dataset, source.qualified(), source.schema, QString(), QString(), options,
                                         false, nullptr);
        // Without column text there is no CREATE TABLE, and wroteCreate stays false; the other
        // sections asked for are still written.
        if (!columns.isEmpty()) {
            wroteCreate = true;
            script += MySQLDropStatement(target.quoted(), QStringLiteral("TABLE"), options, terminator);
            script += sectionHead(QStringView(SectionCreateTable).toString()) + QStringLiteral("CREATE TABLE ")
                      + MySQLIfNotExistsClause(options) + target.quoted() + QStringLiteral(" (")
                      + QStringView(ScriptLineBreak);
            QString constraintText;
            // The server takes an auto-increment column only with its key,
            // so without the inline form the primary key still goes inside.
            primaryKeyInside = !inlineForm && hasAutoIncrementColumn(dataset, source);
            if (inlineForm || primaryKeyInside) {
                try {
                    // In the inline form the options choose the kinds, and CheckConstraints stands
                    // for both unique and check constraints. Otherwise the primary key alone is
                    // asked for. The options are read only behind inlineForm, which is false when
                    // they are null.
                    constraintText = MySQLGetConstraintDDL(
                        dataset, sourceName, source.schema, targetName, target.schema, QStringLiteral("  "),
                        terminator, inlineForm ? options->PrimaryKey : true, inlineForm && options->ForeignKeys,
                        inlineForm && options->CheckConstraints, inlineForm && options->CheckConstraints, true, true,
                        constraints);
                } catch (const Exception &) {
                    // Ignored: constraints that cannot be read inline are left to the separate statements.
                    constraintText.clear();
                    // Records left over from a failed read would make the index section leave out
                    // indexes that no written constraint creates. Clearing primaryKeyInside makes
                    // the separate primary key section write the key and not just its heading.
                    constraints.clear();
                    primaryKeyInside = false;
                }
            }
            // The column text ends with a line break, so it is trimmed on a copy to put the comma
            // right behind the last column. The constraint text brings its own line break; without
            // constraints the columns go in untouched.
            if (!constraintText.isEmpty()) {
                QString body = columns;
                chopTrailingBlanks(body);
                script += body + u',' + QStringView(ScriptLineBreak) + constraintText;
            } else {
                script += columns;
            }
            script += u')' + QStringView(ScriptLineBreak);

            // Table options.
            const QString options_ = ScriptSectionBody([&] {
                TCatalogQuery row(dataset, QStringLiteral(
                                               "SELECT TABLE_COMMENT, AUTO_INCREMENT FROM information_schema.TABLES c "
                                               "WHERE c.TABLE_SCHEMA = '")
                                               + mysqlLiteralBody(source.schema)
                                               + QStringLiteral("' AND c.TABLE_NAME = '")
                                               + mysqlLiteralBody(source.object) + u'\'');
                QString text;
                if (row.Eof())
                    return text;
                const QString autoIncrement = row.Text(1).trimmed();
                // The column is NULL for a table without an auto-increment column; an empty text
                // converts to 0, and the option is left out. A value of 1001 gives AUTO_INCREMENT
                // = 1001, so the copy goes on counting where the source stands.
                if (autoIncrement.toLongLong() > 0) {
                    text += QStringLiteral("AUTO_INCREMENT = ") + autoIncrement + QStringView(ScriptLineBreak);
                    mysqlAddAttribute(attributes, QStringLiteral("AUTO_INCREMENT"), autoIncrement);
                }
                const QString comment = row.Text(0).trimmed();
                if (on(&TDBObjectScriptOptions::ObjectComments) && !comment.isEmpty()) {
                    text += QStringLiteral("COMMENT = ") + SQLLiteral(comment, ddMYSQL) + QStringView(ScriptLineBreak);
                    mysqlAddAttribute(attributes, QStringLiteral("COMMENTS"), comment);
                    // Set only once the clause is in the text. If the options could not be read,
                    // the separate comment section below still tries.
                    commentWritten = true;
                }
                return text;
            });
            const bool failed = options_.startsWith(QStringView(CannotExtractDDLMarker));
            if (!failed)
                script += options_;
            // The closing parenthesis or the last option ends with a line break; it is removed so
            // that the terminator stands on the same line.
            chopTrailingBlanks(script);
            script += terminator + QStringView(ScriptLineBreak);
            // The statement stands complete before the marker of its options.
            if (failed)
                script += options_;
        }
    }

    // When source and target are the same table, the INSERT would feed the table its own rows, so
    // the section is left out.
    if (on(&TDBObjectScriptOptions::CopyData) && !keepsName)
        script += ScriptSection(QStringView(SectionCopyTableData).toString(), ddMYSQL, [&]() -> QString {
            const QString columns = copiedColumns(dataset, source);
            // Without generated columns this gives INSERT INTO target SELECT * FROM source. With
            // them the column list stands after the target and, stripped of its parentheses, after
            // SELECT, so both sides name the same columns in the same order.
            return QStringLiteral("INSERT INTO ") + target.quoted() + (columns == u'*' ? QString() : u' ' + columns)
                   + QStringView(ScriptLineBreak) + QStringLiteral("SELECT ") + StripEnclosingChars(columns, u'(', u')')
                   + QStringLiteral(" FROM ") + source.quoted() + terminator + QStringView(ScriptLineBreak);
        });

    if (on(&TDBObjectScriptOptions::ObjectComments) && !commentWritten) {
        script += sectionHead(QStringView(SectionObjectComments).toString());
        const QString comment = MySQLGetTableComment(QString(), source.object, source.schema, dataset);
        if (!comment.isEmpty()) {
            script += MySQLTableCommentSQL(QString(), target.object, target.schema, comment, terminator)
                      + QStringView(ScriptLineBreak);
            mysqlAddAttribute(attributes, QStringLiteral("COMMENTS"), comment);
        }
    }

    // Columns written by CREATE TABLE already carry their comments, so this section serves scripts
    // without that statement.
    if (on(&TDBObjectScriptOptions::ColumnComments) && !wroteCreate) {
        QString statements = MySQLGetColumnDefs(dataset, source.qualified(), source.schema, QString(), terminator,
                                                options, true, nullptr);
        // The statements are built for the source and then redirected. Searching for the name
        // together with MODIFY leaves a mention of the table inside a comment text alone. It
        // relies on MySQLGetColumnDefs writing the table in the same form as quoted() does.
        if (source.quoted() != target.quoted())
            statements.replace(source.quoted() + QStringLiteral(" MODIFY "), target.quoted() + QStringLiteral(" MODIFY "));
        script += sectionHead(QStringView(SectionColumnComments).toString()) + statements;
    }

    TDBConstraintAttrs written;
    const auto constraintSection = [&](const char16_t *title, bool primary, bool foreign, bool uniqueAndCheck) {
        script += ScriptSection(QStringView(title).toString(), ddMYSQL, [&] {
            // The builder clears the list it fills, so each section gets its own and is added to
            // written afterwards; passing written itself would lose the records of earlier
            // sections. A section that fails adds nothing.
            TDBConstraintAttrs records;
            const QString text =
                MySQLGetConstraintDDL(dataset, sourceName, source.schema, targetName, target.schema, QString(),
                                      terminator, primary, foreign, uniqueAndCheck, uniqueAndCheck, false, true, records);
            written += records;
            return text;
        });
    };
    if (!inlineForm) {
        if (on(&TDBObjectScriptOptions::CheckConstraints))
            constraintSection(SectionCheckConstraints, false, false, true);
        if (on(&TDBObjectScriptOptions::PrimaryKey)) {
            // The key already stands in CREATE TABLE, where its auto-increment column needs it.
            // Adding it again would fail, so the section has its heading only.
            if (primaryKeyInside)
                script += sectionHead(QStringView(SectionPrimaryKey).toString());
            else
                constraintSection(SectionPrimaryKey, true, false, false);
        }
        if (on(&TDBObjectScriptOptions::ForeignKeys))
            constraintSection(SectionForeignKeys, false, true, false);
        // This replaces the record of a primary key written inside CREATE TABLE. Nothing is lost
        // by that, because the index section does not ask for the primary key's index.
        constraints = written;
    }

    // Indexes that the written unique and foreign keys create themselves are left out. If those
    // constraints were not asked for, they are not in the list, and their indexes are scripted
    // like any other. The separator matters only for attribute records, which are not collected
    // here.
    if (on(&TDBObjectScriptOptions::Indexes)) {
        script += ScriptSection(QStringView(SectionIndices).toString(), ddMYSQL, [&] {
            TDBIndexAttrs indexes;
            return MySQLGetIndexDDL(dataset, sourceName, source.schema, targetName, target.schema, QStringLiteral(";"),
                                    terminator, myikAllButPrimaryKey, false, indexes, !constraints.isEmpty(),
                                    constraints);
        });
    }
    return script;
}

QString mysqlViewScript(const QString &objectType, const TMySQLObjectName &source, const TMySQLObjectName &target,
                        const QString &terminator, TDataSet *dataset, const TDBObjectScriptOptions *options)
{
    QString definition;
    {
        TCatalogQuery row(dataset, QStringLiteral(
                                       "SELECT VIEW_DEFINITION FROM information_schema.VIEWS v WHERE TABLE_SCHEMA = '")
                                       + mysqlLiteralBody(source.schema) + QStringLiteral("' AND TABLE_NAME = '")
                                       + mysqlLiteralBody(source.object) + u'\'');
        if (row.Eof())
            return QString();
        definition = row.Text(0).trimmed();
    }
    // The last character is compared with the first of the terminator, so a definition that
    // already ends in a semicolon gets no second one. The tests for empty texts must come first,
    // as back() and front() need a character.
    if (!definition.isEmpty() && !terminator.isEmpty() && definition.back() != terminator.front())
        definition += terminator;
    // MySQL stores the definition with its tables qualified by database, so a copy in another
    // database still reads the source's tables.
    return MySQLDropStatement(target.quoted(), objectType, options, terminator)
           + sectionHead(QStringLiteral("Create view")) + QStringLiteral("CREATE VIEW ") + target.quoted()
           + QStringView(ScriptLineBreak) + QStringLiteral("AS") + QStringView(ScriptLineBreak)
           + WrapSQLText(definition, ddMYSQL) + QStringView(ScriptLineBreak);
}

QString routineScript(const QString &objectType, const TMySQLObjectName &source, const TMySQLObjectName &target,
                      const QString &terminator, TDataSet *dataset, const TDBObjectScriptOptions *options,
                      TStrings *attributes)
{
    // The type is part of the key: a procedure and a function may share a
    // name.
    TCatalogQuery row(dataset,
                      QStringLiteral("SELECT type, language, security_type, definer, CONVERT(param_list USING utf8mb4) "
                                     "AS param_list, CONVERT(returns USING utf8mb4) AS returns, CONVERT(body USING "
                                     "utf8mb4) AS body, is_deterministic, comment FROM mysql.proc p WHERE p.db = '")
                          + mysqlLiteralBody(source.schema) + QStringLiteral("' AND p.name = '")
                          + mysqlLiteralBody(source.object) + QStringLiteral("' AND p.type = '")
                          + mysqlLiteralBody(objectType) + u'\'');
    if (row.Eof())
        return QString();
    // Fields are found by name, so the aliases in the query have to match the names used here. The
    // CONVERT calls turn the BLOB columns of mysql.proc into readable text.
    const auto field = [&row](const char *name) { return row.Text(QString::fromLatin1(name)).trimmed(); };
    const QString type = field("type");
    const QString language = field("language");
    const QString security = field("security_type");
    const QString definer = field("definer");
    const QString params = field("param_list");
    const QString returns = field("returns");
    const QString body = field("body");
    const QString deterministic = field("is_deterministic");
    const QString comment = field("comment");

    QString statement = MySQLDropStatement(target.quoted(), objectType, options, terminator)
                        + sectionHead(objectType == QLatin1String("PROCEDURE") ? QStringLiteral("Create procedure")
                                                                               : QStringLiteral("Create function"))
                        + QStringLiteral("CREATE ");
    // The definer root@localhost gives two literals, root and localhost, joined by the @. Without
    // a definer the clause is left out, and the server takes the account that runs the script.
    if (!definer.isEmpty()) {
        // user@host, the host after the first "@"; each part a literal.
        const qsizetype at = definer.indexOf(u'@');
        statement += QStringLiteral("DEFINER=");
        if (at < 0)
            statement += SQLLiteral(definer, ddMYSQL);
        else
            statement += SQLLiteral(definer.left(at), ddMYSQL) + u'@' + SQLLiteral(definer.mid(at + 1), ddMYSQL);
        statement += u' ';
    }
    statement += type + u' ' + target.quoted() + QStringLiteral(" (") + QStringView(ScriptLineBreak);
    // This changes the layout: the parameters a int, b int are written on two lines, each indented
    // by two blanks.
    if (!params.trimmed().isEmpty())
        statement += QStringLiteral("  ")
                     + QString(params).replace(QStringLiteral(", "),
                                               u',' + QStringView(ScriptLineBreak) + QStringLiteral("  "))
                     + QStringView(ScriptLineBreak);
    statement += u')' + QStringView(ScriptLineBreak);
    // A procedure has no return type, so the clause is written for functions.
    if (!returns.isEmpty())
        statement += QStringLiteral("RETURNS ")
                     + QString(returns).replace(QStringLiteral(", "),
                                                u',' + QStringView(ScriptLineBreak) + QStringLiteral("  "))
                     + QStringView(ScriptLineBreak);
    if (options && options->ObjectComments && !comment.isEmpty())
        statement += QStringLiteral("COMMENT ") + SQLLiteral(comment, ddMYSQL) + QStringView(ScriptLineBreak);
    if (!language.isEmpty())
        statement += QStringLiteral("LANGUAGE ") + language + QStringView(ScriptLineBreak);
    if (!deterministic.isEmpty())
        statement += (deterministic.toUpper() == QLatin1String("YES") ? QStringLiteral("DETERMINISTIC")
                                                                      : QStringLiteral("NOT DETERMINISTIC"))
                     + QStringView(ScriptLineBreak);
    if (!security.isEmpty())
        statement += QStringLiteral("SQL SECURITY ") + security + QStringView(ScriptLineBreak);
    // The body has to come last: MySQL's grammar takes the comment, language, determinism and
    // security clauses before it.
    statement += body;
    // The attributes are added even when their values are empty, and the comment is reported
    // whether or not the options put it into the statement.
    mysqlAddAttribute(attributes, QStringLiteral("DEFINER"), definer);
    mysqlAddAttribute(attributes, QStringLiteral("LANGUAGE"), language);
    mysqlAddAttribute(attributes, QStringLiteral("SQL SECURITY"), security);
    mysqlAddAttribute(attributes, QStringLiteral("DETERMINISTIC"), deterministic);
    mysqlAddAttribute(attributes, QStringLiteral("COMMENT"), comment);
    return statement + terminator + QStringView(ScriptLineBreak);
}

// Splits at the first @: app@localhost gives app and localhost, and app alone gives an empty host.
// Quotes are not removed, so names are expected without them.
void splitAccount(const QString &name, QString &user, QString &host)
{
    const qsizetype at = name.indexOf(u'@');
    user = at < 0 ? name : name.left(at);
    host = at < 0 ? QString() : name.mid(at + 1);
}

QString mysqlUserScript(const QString &targetName, const QString &sourceName, const QString &terminator,
                        TDataSet *dataset, const TDBObjectScriptOptions *options, TStrings *attributes)
{
    QString sourceUser, sourceHost, targetUser, targetHost;
    splitAccount(sourceName, sourceUser, sourceHost);
    splitAccount(targetName, targetUser, targetHost);
    // User and host together identify an account. A source name without a host part matches only
    // an account whose Host is empty.
    TCatalogQuery row(dataset, QStringLiteral("SELECT * FROM mysql.user WHERE User = '") + mysqlLiteralBody(sourceUser)
                                   + QStringLiteral("' AND Host = '") + mysqlLiteralBody(sourceHost) + u'\'');
    if (row.Eof())
        return QString();
    // A target without a host is written as the user alone, for which the server assumes the host
    // %.
    QString account = accountPart(targetUser);
    if (!targetHost.isEmpty())
        account += u'@' + accountPart(targetHost);
    // The password data in mysql.user does not go into the script; the text of
    // ScriptPasswordPlaceholder is written in its place.
    QString script = MySQLDropStatement(account, QStringLiteral("USER"), options, terminator)
                     + QStringLiteral("CREATE USER ") + account + QStringView(ScriptLineBreak)
                     + QStringLiteral("  IDENTIFIED BY ") + SQLLiteral(ScriptPasswordPlaceholder(), ddMYSQL);
    mysqlAddAttribute(attributes, QStringLiteral("Host"), row.Text(QStringLiteral("Host")).trimmed());
    // Not every server version has this column. SELECT * lets the query run without it, and the
    // field has to be looked up before its text is read. An empty value sets no Status.
    if (row.DataSet()->FindField(QStringLiteral("account_locked"))) {
        const QString locked = row.Text(QStringLiteral("account_locked")).trimmed().toUpper();
        if (locked == QLatin1String("Y")) {
            script += QStringView(ScriptLineBreak) + QStringLiteral("  ACCOUNT LOCK");
            mysqlAddAttribute(attributes, QStringLiteral("Status"), QStringLiteral("LOCKED"));
        } else if (!locked.isEmpty()) {
            mysqlAddAttribute(attributes, QStringLiteral("Status"), QStringLiteral("UNLOCKED"));
        }
    }
    return script + terminator + QStringView(ScriptLineBreak);
}

} // namespace

QString MySQLObjectScript(const QString &ObjectType, const QString &TargetName, const QString &TargetSchema,
                          const QString &SourceName, const QString &SourceSchema, const QString &Terminator,
                          TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                          const QString &ColumnDDL)
{
    QString type = ObjectType;
    // From here on such a view takes the path of a table, so sections like the data copy apply to
    // it and its definition is not read.
    if (type == QLatin1String("VIEW") && Options && Options->ViewAsTable)
        type = QStringLiteral("TABLE");
    // The type names are matched exactly, in capitals. Any other type returns an empty script
    // before the catalogue is asked.
    const bool known = type == QLatin1String("TABLE") || type == QLatin1String("VIEW")
                       || type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION")
                       || type == QLatin1String("USER");
    if (!known)
        return QString();
    // Accounts are handled before the names are split, because an account is no database.object
    // name and a dot in its host would be taken for the separator.
    if (type == QLatin1String("USER"))
        return ScriptSectionBody(
            [&] { return mysqlUserScript(TargetName, SourceName, Terminator, Dataset, Options, Attributes); });

    const TMySQLObjectName source(SourceName, SourceSchema, Dataset);
    const TMySQLObjectName target(TargetName, TargetSchema, Dataset);
    // A target in another database is a copy even under the same name.
    const bool keepsName = ScriptTargetIsSource(source.object, source.schema, target.object, target.schema);
    // The table builder catches failures in several of its sections itself, so one that cannot be
    // read leaves the others standing; views and routines are wrapped as a whole. The unsplit
    // names go along because the constraint and index builders compare and split them themselves.
    if (type == QLatin1String("TABLE"))
        return mysqlTableScript(source, target, SourceName, TargetName, keepsName, Terminator, Dataset, Options,
                                Attributes, ColumnDDL);
    return ScriptSectionBody([&] {
        if (type == QLatin1String("VIEW"))
            return mysqlViewScript(type, source, target, Terminator, Dataset, Options);
        return routineScript(type, source, target, Terminator, Dataset, Options, Attributes);
    });
}

QString MySQLGetDBObjectDDL(const QString &ObjectType, const QString &ObjectName, const QString &SchemaName,
                            const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                            TStrings *Attributes, const QString &ColumnDDL)
{
    QString name = ObjectName;
    // The name is brought into its quoted, qualified form once and passed as both source and
    // target. The builders then see equal names, keep the names of indexes and constraints, and
    // copy no data. An account name stays as it is.
    if (ObjectType != QLatin1String("USER")) {
        const TMySQLObjectName parts(ObjectName, SchemaName, Dataset);
        name = parts.schema.isEmpty() ? mysqlQuoted(parts.object)
                                      : mysqlQuoted(parts.schema) + u'.' + mysqlQuoted(parts.object);
    }
    return MySQLObjectScript(ObjectType, name, SchemaName, name, SchemaName, Terminator, Dataset, Options, Attributes,
                             ColumnDDL);
}

} // namespace tabulix
