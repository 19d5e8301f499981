/*
 * Turns MySQL and MariaDB names and information_schema rows into script text. A name is split into
 * object, schema and database, stripped of backticks where it is compared with catalogue values,
 * and quoted again where it enters a statement. Column scripts run from MySQLColumnDefsSQL through
 * the row loop of MySQLGetColumnDefs to columnTypeText, which builds the definition and, given a
 * TwzColDefs, records the same facts in an item. Apart from constants nothing is kept between
 * calls; queries run one after another on the caller's TDataSet.
 */
#include "wzcommon/dialects/wzUtils_MySQL.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/expressions/wzCalculator.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/dialects/wzColumnTypeSQL.h"

#include <QRegularExpression>

namespace tabulix {

namespace {

const QChar kBacktick = u'`';

bool isBackticked(const QString &s)
{
    return IsQuotedIdentifier(s, 3);
}

// For a fully enclosed name the outer pair is cut off first and only then are doubled backticks
// halved: `a``b` becomes a`b. In the other order an enclosing backtick next to an inner one could
// be taken for a doubled pair.
QString unbacktick(const QString &s)
{
    if (!isBackticked(s))
        return UnquoteBackticks(s);
    return s.mid(1, s.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
}

// A part already in backticks, double quotes or square brackets passes through unchanged, because
// MySQLNameNeedsQuoting answers false for it. Callers can therefore hand in quoted and bare parts
// alike.
QString quotePart(const QString &part)
{
    return MySQLNameNeedsQuoting(part) ? EncloseIdentifier(part, kBacktick) : part;
}

QString tableName(const QString &FullName, const QString &ObjectName, const QString &SchemaName)
{
    // A full name is used exactly as given, without quoting, so the caller must pass it ready for
    // a statement. Only the name built from its parts is quoted here.
    if (!FullName.isEmpty())
        return FullName;
    QString name = quotePart(ObjectName);
    if (!SchemaName.isEmpty())
        name = quotePart(SchemaName) + u'.' + name;
    return name;
}

// CURRENT_TIMESTAMP and its synonyms stand bare after DEFAULT; every other
// expression is written in parentheses, as MySQL 8 requires.
QString defaultExpression(const QString &expr)
{
    // The pattern is anchored at both ends, so now() and current_timestamp(6) match, while now() +
    // interval 1 day does not and ends up in parentheses.
    static const QRegularExpression bare(
        QStringLiteral("^(current_timestamp|now|localtime|localtimestamp)(\\s*\\(\\s*\\d*\\s*\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    if (expr.isEmpty() || IsQuotedIdentifier(expr, 2) || IsNumberText(expr, true) || bare.match(expr).hasMatch())
        return expr;
    return EncloseInBrackets(expr, u'(');
}

// MySQL's own names of types that other servers spell otherwise; without
// them a column would be written for another server under a name it lacks.
QString portableTypeName(const QString &SQLType)
{
    // The trimmed lower-case copy serves the comparison only; a type that is not listed goes back
    // exactly as it came in. The result is used just to find the field type, so the column item
    // still stores the server's own type name.
    const QString name = SQLType.trimmed().toLower();
    if (name == QLatin1String("double") || name == QLatin1String("real"))
        return QStringLiteral("double precision");
    if (name == QLatin1String("mediumint"))
        return QStringLiteral("integer");
    return SQLType;
}

// Builds the definition in the order type, character set, then either the generated-column clauses
// or the ordinary ones, and last the extra clause. OmitType and OmitAttributes each drop a section
// from the text and also leave the matching properties of the item unset.
QString columnTypeText(const QString &ColumnName, const QString &SQLType, const QString &ColumnType,
                       const QString &DefaultValue, bool DefaultIsExpression, const QString &ExtraClause,
                       const QString &Computed, bool ComputedStored, const QString &Length, const QString &Scale,
                       const QString &Precision, bool NotNull, const QString &Comment, bool WithComment,
                       const QString &Charset, const QString &Collation, const QString &IdentityType,
                       const QString &IdentityParams, TwzColDefs *ColDefs, bool OmitAttributes, bool OmitType)
{
    // Without ColDefs the pointer stays null and only text is produced, which is why each write to
    // the item below is guarded.
    TwzColDef *item = nullptr;
    if (ColDefs)
        item = ColDefs->AddItem(ColumnName, ftUnknown, false, 0, 0, QString(), QString(), QString(), QString(),
                                QString(), QString(), QString(), false, false, QString(), QString());
    QString text;
    if (!OmitType) {
        text = ColumnType;
        if (item) {
            // Precision and scale take priority over the length: decimal(10,2) gives size 10 and
            // scale 2. A scale of 0 is not recorded, so precision 10 with scale 0 sets the size
            // alone.
            if (!Precision.isEmpty() && !Scale.isEmpty()) {
                item->SetSize(Precision.toInt());
                if (Scale != QLatin1String("0"))
                    item->SetScale(Scale.toInt());
            } else if (!Length.isEmpty() && SQLTypeTakesSize(ddMYSQL, SQLType) && ColumnType.indexOf(u'(') > 0) {
                bool ok = false;
                // A length that does not fit an int makes toInt report failure, and the size is
                // then left unset instead of becoming 0.
                const int size = Length.toInt(&ok);
                if (ok)
                    item->SetSize(size);
            }
        }
    }
    if (!OmitAttributes) {
        if (!Charset.isEmpty()) {
            text += QStringLiteral(" CHARACTER SET ") + Charset;
            if (item)
                item->SetCharset(Charset);
        }
        // Kept as a lambda because its place differs: MySQL's grammar wants COLLATE before
        // GENERATED ALWAYS AS, whereas an ordinary column gets it at the end.
        auto collatePart = [&] {
            if (Collation.isEmpty())
                return;
            text += QStringLiteral(" COLLATE ") + Collation;
            if (item)
                item->SetCollation(Collation);
        };
        // The item receives the comment even when WithComment is off; the flag governs only the
        // script text.
        auto commentPart = [&] {
            if (Comment.isEmpty())
                return;
            if (WithComment)
                text += QStringLiteral(" COMMENT ") + SQLLiteral(Comment, ddMYSQL);
            if (item)
                item->SetComment(Comment);
        };
        // A generated column gets neither DEFAULT nor an identity clause, since MySQL accepts
        // neither on one.
        if (!Computed.isEmpty()) {
            collatePart();
            text += QStringLiteral(" GENERATED ALWAYS AS ") + EncloseInBrackets(Computed, u'(');
            // With no keyword MySQL creates a virtual column, so only the stored kind has to be
            // spelled out.
            if (ComputedStored)
                text += QStringLiteral(" STORED");
            if (item) {
                item->SetComputed(Computed);
                item->SetComputedStored(ComputedStored);
            }
            if (NotNull) {
                text += QStringLiteral(" NOT NULL");
                if (item)
                    item->SetRequired(true);
            }
            commentPart();
        } else {
            if (NotNull) {
                text += QStringLiteral(" NOT NULL");
                if (item)
                    item->SetRequired(true);
            }
            if (!DefaultValue.isEmpty()) {
                // Outer parentheses are removed first so that they are not doubled: (uuid())
                // becomes uuid(), and defaultExpression then encloses it once. The item keeps the
                // value without them.
                const QString value = StripEnclosingChars(DefaultValue, u'(', u')');
                text += QStringLiteral(" DEFAULT ")
                        + (DefaultIsExpression
                               ? defaultExpression(value)
                               : QuoteDefaultValue(value, FieldTypeFromSQLType(SQLType, ddMYSQL), SQLType, ddMYSQL));
                if (item)
                    item->SetDefaultValue(value);
            }
            // Only the identity type, such as auto_increment, enters the text. The parameters,
            // which carry the start value, go to the item alone.
            if (!IdentityType.isEmpty()) {
                text += u' ' + IdentityType;
                if (item) {
                    item->SetIdentityType(IdentityType);
                    item->SetIdentityParams(IdentityParams);
                }
            }
            commentPart();
            collatePart();
        }
    }
    // This clause lies outside the OmitAttributes block, so it is written even when the attributes
    // are left out.
    if (!ExtraClause.isEmpty())
        text += u' ' + ExtraClause;
    if (item) {
        item->SetSQLType(SQLType);
        // The type name is mapped first, so double and double precision lead to the same field
        // type, while SetSQLType above keeps the name as the server gave it.
        item->SetDataType(FieldTypeFromSQLType(portableTypeName(SQLType), ddMYSQL));
        // A string column that got no size above, for instance because OmitType was set, is
        // recorded with 255 so that its size is at least 1.
        if ((item->DataType() == ftString || item->DataType() == ftWideString) && item->Size() < 1)
            item->SetSize(255);
        item->SetSQLTypeFull(text.trimmed());
    }
    // With OmitType the text starts with the space in front of the first attribute, which trimming
    // removes.
    return text.trimmed();
}

} // namespace

// --- names -------------------------------------------------------------------

void MySQLSplitObjectName(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, bool Unquote,
                          QString &ObjectName, QString &SchemaName, QString &DatabaseName)
{
    // The outputs are cleared up front because the early returns below set only some of them;
    // DatabaseName stays empty on those paths.
    ObjectName.clear();
    SchemaName.clear();
    DatabaseName.clear();
    // The default schema is tested as a prefix before any dot is looked for, so a schema that
    // itself contains a dot is kept whole: with my.db as default, my.db.t gives object t. Unquote
    // has no effect on this path.
    if (!DefaultSchema.isEmpty() && Name.startsWith(DefaultSchema + u'.')) {
        SchemaName = DefaultSchema;
        ObjectName = Name.mid(DefaultSchema.size() + 1);
        return;
    }
    const qsizetype dot = Name.indexOf(u'.');
    // A name without a dot, or with one only at its start, is taken whole as the object, and its
    // backticks stay even with Unquote on. The schema is then the default or, failing that and
    // given a Dataset, the current database. With neither it stays empty and no query is run.
    if (dot <= 0) {
        ObjectName = Name;
        if (!DefaultSchema.isEmpty()) {
            SchemaName = DefaultSchema;
        } else if (Dataset) {
            try {
                SchemaName = MySQLGetCurrentDatabase(Dataset);
            } catch (const Exception &) {
                // Ignored: without a current database the name stays unqualified.
                SchemaName.clear();
            }
        }
        return;
    }
    // The parts keep their letter case: table names are case-sensitive on
    // servers that store them as written.
    SplitDottedName(Name, ddMYSQL, ObjectName, SchemaName, DatabaseName);
    if (Unquote) {
        for (QString *part : {&ObjectName, &SchemaName, &DatabaseName}) {
            if (part->startsWith(kBacktick))
                *part = unbacktick(*part);
        }
    }
}

// Only lower-case letters, digits, underscore and dollar count as plain, so Orders is quoted for
// its capital letter and so is a name with an accented letter. Text that is already enclosed
// answers false, which keeps it from being quoted twice.
bool MySQLNameNeedsQuoting(const QString &NamePart)
{
    if (NamePart.isEmpty() || isBackticked(NamePart) || IsDoubleQuoted(NamePart)
        || (NamePart.startsWith(u'[') && NamePart.endsWith(u']')))
        return false;
    // front() needs at least one character; the empty name has already returned above. A leading
    // digit is quoted because a name such as 1e5 would otherwise read as a number.
    const QChar first = NamePart.front();
    if (first >= u'0' && first <= u'9')
        return true;
    if (IsSQLKeyword(NamePart, ddMYSQL))
        return true;
    // "#" starts a comment and "." separates names, so both are quoted.
    for (QChar c : NamePart) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
        if (!plain)
            return true;
    }
    return false;
}

QString MySQLBareName(const QString &NamePart)
{
    return unbacktick(NamePart);
}

void MySQLSplitUnquoted(const QString &Name, const QString &DefaultSchema, TDataSet *Dataset, QString &ObjectName,
                        QString &SchemaName)
{
    QString database;
    MySQLSplitObjectName(Name, DefaultSchema, Dataset, true, ObjectName, SchemaName, database);
    // The splitter ignores Unquote when it returns early, as for a backticked name without a dot,
    // so the backticks are removed here for those paths. The database part of a three-part name is
    // dropped.
    ObjectName = unbacktick(ObjectName);
    SchemaName = unbacktick(SchemaName);
}

QString MySQLQuoteDBObjectName(const QString &Name, const QString &DefaultSchema, bool SinglePart)
{
    if (Name.isEmpty())
        return QString();
    // As a single part, a dot belongs to the name: a.b becomes `a.b`. Otherwise it separates two
    // parts, each quoted on its own, and the result is a.b.
    if (SinglePart)
        return quotePart(Name);
    QString object, schema, database;
    // The null Dataset keeps quoting free of server queries: a name with no schema and no default
    // stays unqualified, while item with default shop becomes shop.item.
    MySQLSplitObjectName(Name, DefaultSchema, nullptr, false, object, schema, database);
    QStringList parts;
    for (const QString &part : {database, schema, object}) {
        if (!part.isEmpty())
            parts << quotePart(part);
    }
    return parts.join(u'.');
}

// --- server facts ------------------------------------------------------------

QString MySQLGetVersionText(TDataSet *Dataset)
{
    return TrimRightText(CatalogScalar(Dataset, QStringLiteral("select version()")));
}

// Takes the digits before the first dot, so a text starting with "8." gives 8. A text without a
// dot, or with anything but a number in front of it, gives 0. MariaDB's own numbering comes back
// in the same way, so the number alone does not tell the two servers apart.
int MySQLGetServerMajorVersion(TDataSet *Dataset)
{
    const QString text = MySQLGetVersionText(Dataset);
    const qsizetype dot = text.indexOf(u'.');
    if (dot < 0)
        return 0;
    bool ok = false;
    const int major = text.left(dot).toInt(&ok);
    return ok ? major : 0;
}

// One fetched row is enough for true. No row and a failed query both give false, so callers need
// no exception handling for this.
bool MySQLHasInformationSchema(TDataSet *Dataset)
{
    try {
        TCatalogQuery q(Dataset, QStringLiteral("SELECT 1 FROM INFORMATION_SCHEMA.TABLES"));
        return !q.Eof();
    } catch (const Exception &) {
        // Ignored: a server that cannot be asked is taken as having no information schema.
        return false;
    }
}

// Errors of the query are passed on to the caller; MySQLSplitObjectName catches them itself.
QString MySQLGetCurrentDatabase(TDataSet *Dataset)
{
    TCatalogQuery q(Dataset, QStringLiteral("select database()"));
    if (q.Eof() || Dataset->FieldCount() < 1)
        return QString();
    return TrimRightText(q.Text(0));
}

// --- comments ----------------------------------------------------------------

QString MySQLGetTableComment(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                             TDataSet *Dataset)
{
    try {
        // A full name overrides ObjectName, with SchemaName serving as its default schema. The
        // current database is looked up only on that path, so a caller that passes no full name
        // has to supply the schema itself.
        QString object = ObjectName, schema = SchemaName, database;
        if (!FullName.isEmpty())
            MySQLSplitObjectName(FullName, SchemaName, Dataset, false, object, schema, database);
        // The split leaves backticks in place, so they are removed here: the catalogue holds bare
        // names, and a literal with backticks in it would match no row.
        const QString sql = QStringLiteral("SELECT TABLE_COMMENT FROM information_schema.TABLES c WHERE c.TABLE_SCHEMA = ")
                            + SQLLiteral(unbacktick(schema), ddMYSQL) + QStringLiteral(" AND c.TABLE_NAME = ")
                            + SQLLiteral(unbacktick(object), ddMYSQL);
        return CatalogScalar(Dataset, sql).trimmed();
    } catch (const Exception &) {
        // Ignored: a comment that cannot be read is left out of the script.
        return QString();
    }
}

QString MySQLTableCommentSQL(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                             const QString &Comment, const QString &Terminator)
{
    // There is no special case for an empty Comment; the statement is written all the same.
    return QStringLiteral("ALTER TABLE ") + tableName(FullName, ObjectName, SchemaName) + QStringLiteral(" COMMENT ")
           + SQLLiteral(Comment, ddMYSQL) + Terminator;
}

// MySQL changes a column comment only through a MODIFY that restates the column, and attributes
// left out of it are lost. The current definition is therefore read from the server and the new
// comment appended.
QString MySQLColumnCommentSQL(const QString &FullName, const QString &ObjectName, const QString &SchemaName,
                              const QString &ColumnName, const QString &Comment, const QString &Terminator,
                              TDataSet *Dataset)
{
    QString object = ObjectName, schema = SchemaName, database;
    // No Dataset is passed, so a name without a schema leaves it empty here, and
    // MySQLGetColumnDefs finds the current database when it splits the name again.
    if (!FullName.isEmpty())
        MySQLSplitObjectName(FullName, SchemaName, nullptr, true, object, schema, database);
    // Null Options keep the column's present comment out of the definition; otherwise the
    // statement would hold two COMMENT clauses. Naming the column yields one bare definition
    // without indent or comma.
    const QString definition =
        MySQLGetColumnDefs(Dataset, object, schema, ColumnName, QString(), nullptr, false, nullptr);
    return QStringLiteral("ALTER TABLE ") + tableName(FullName, ObjectName, SchemaName) + QStringLiteral(" MODIFY ")
           + definition + QStringLiteral(" COMMENT ") + SQLLiteral(Comment, ddMYSQL) + Terminator;
}

// --- columns -----------------------------------------------------------------

QString MySQLColumnTypeText(const QString &ColumnName, const QString &SQLType, const QString &ColumnType,
                            const QString &DefaultValue, const QString &ExtraClause, const QString &Computed,
                            bool ComputedStored, const QString &Length, const QString &Scale,
                            const QString &Precision, bool NotNull, const QString &Comment, bool WithComment,
                            const QString &Charset, const QString &Collation, const QString &IdentityType,
                            const QString &IdentityParams, TwzColDefs *ColDefs, bool OmitAttributes, bool OmitType)
{
    // The fixed false treats DefaultValue as a literal to be quoted for its type.
    // MySQLGetColumnDefs calls columnTypeText directly because it can tell expressions from
    // literals.
    return columnTypeText(ColumnName, SQLType, ColumnType, DefaultValue, false, ExtraClause, Computed, ComputedStored,
                          Length, Scale, Precision, NotNull, Comment, WithComment, Charset, Collation, IdentityType,
                          IdentityParams, ColDefs, OmitAttributes, OmitType);
}

// ObjectName and SchemaName must come without backticks, since they are placed as literals
// unchanged; only ColumnName is stripped here.
QString MySQLColumnDefsSQL(const QString &ObjectName, const QString &SchemaName, const QString &ColumnName,
                           bool CommentStatements)
{
    // MySQLGetColumnDefs reads the fields by these names, so renaming an alias means changing the
    // reader as well.
    QString query = QStringLiteral(
        "SELECT c.ordinal_position as FIELD_POSITION, c.column_name as FIELD_NAME, c.data_type as FIELD_TYPE, "
        "c.character_maximum_length as CHARACT_LENGTH, c.numeric_precision as FIELD_PRECISION, c.numeric_scale "
        "as FIELD_SCALE, c.is_nullable, c.column_default as DEFAULT_SOURCE, c.COLUMN_TYPE as DATA_TYPE, "
        "c.COLUMN_COMMENT, c.CHARACTER_SET_NAME, c.COLLATION_NAME, c.COLUMN_KEY, c.EXTRA, "
        "c.GENERATION_EXPRESSION, version() as SERVER_VERSION, ");
    // The table's next value by its own name: joined on the column rows,
    // the server reads the statistics of every table of the database for
    // each table scripted.
    query += QStringLiteral("COALESCE((SELECT t.AUTO_INCREMENT FROM information_schema.TABLES t WHERE t.table_schema = ")
             + SQLLiteral(SchemaName, ddMYSQL) + QStringLiteral(" AND t.table_name = ") + SQLLiteral(ObjectName, ddMYSQL)
             + QStringLiteral("), 0) as IDENTITY_START FROM information_schema.COLUMNS c WHERE c.table_name = ")
             + SQLLiteral(ObjectName, ddMYSQL) + QStringLiteral(" AND c.table_schema = ") + SQLLiteral(SchemaName, ddMYSQL)
             + u' ';
    if (CommentStatements)
        query += QStringLiteral("AND c.COLUMN_COMMENT <> '' ");
    // Position 1 in ORDER BY is ordinal_position, which lists the columns in table order. A single
    // named column needs no sorting.
    if (!ColumnName.isEmpty())
        query += QStringLiteral("AND column_name = ") + SQLLiteral(unbacktick(ColumnName), ddMYSQL);
    else
        query += QStringLiteral("ORDER BY 1");
    return query;
}

QString MySQLGetColumnDefs(TDataSet *Dataset, const QString &TableName, const QString &SchemaName,
                           const QString &ColumnName, const QString &Terminator,
                           const TDBObjectScriptOptions *Options, bool CommentStatements, TwzColDefs *ColDefs)
{
    try {
        // MariaDB writes its defaults as SQL (literals quoted, NULL for
        // none); MySQL 8 gives literals bare and marks expressions. The
        // server's version comes with the rows.
        bool mariaDB = false;
        QString object, schema, database;
        MySQLSplitObjectName(TableName, SchemaName, Dataset, true, object, schema, database);
        object = unbacktick(object);
        schema = unbacktick(schema);
        auto fill = [&](const QString &o, const QString &s) {
            return MySQLColumnDefsSQL(o, s, ColumnName, CommentStatements);
        };
        auto q = std::make_unique<TCatalogQuery>(Dataset, fill(object, schema));
        // Servers may store names in lower case, so a mixed-case name that finds nothing is tried
        // once more in lower case. The second query is skipped when it would be the same as the
        // first. The lower-case names then also appear in the ALTER TABLE lines.
        if (q->Eof() && (object != object.toLower() || schema != schema.toLower())) {
            object = object.toLower();
            schema = schema.toLower();
            // make_unique runs before the assignment destroys the old object, so without this
            // reset two queries would exist on the same Dataset at once.
            q.reset();
            q = std::make_unique<TCatalogQuery>(Dataset, fill(object, schema));
        }

        // Rows are copied out in full before any text is built. If reading fails midway, no item
        // has yet been added to ColDefs.
        struct Row {
            QString name, type, columnType, defaultValue, extra, generation, length, scale, precision, nullable;
            QString comment, charset, collation, identityStart;
            bool defaultIsNull = false;
        };
        QList<Row> rows;
        for (; !q->Eof(); q->Next()) {
            Row r;
            r.name = q->Text(QStringLiteral("FIELD_NAME")).trimmed();
            r.type = q->Text(QStringLiteral("FIELD_TYPE")).trimmed().toLower();
            // The full type keeps its letter case, unlike the bare type above, because it can hold
            // values, as in enum('A','b').
            r.columnType = q->Text(QStringLiteral("DATA_TYPE")).trimmed();
            r.defaultIsNull = q->IsNull(QStringLiteral("DEFAULT_SOURCE"));
            r.defaultValue = q->Text(QStringLiteral("DEFAULT_SOURCE")).trimmed();
            r.extra = q->Text(QStringLiteral("EXTRA")).trimmed();
            r.generation = q->Text(QStringLiteral("GENERATION_EXPRESSION")).trimmed();
            r.length = q->Text(QStringLiteral("CHARACT_LENGTH")).trimmed();
            r.scale = q->Text(QStringLiteral("FIELD_SCALE")).trimmed();
            r.precision = q->Text(QStringLiteral("FIELD_PRECISION")).trimmed();
            r.nullable = q->Text(QStringLiteral("is_nullable")).trimmed().toUpper();
            r.comment = q->Text(QStringLiteral("COLUMN_COMMENT")).trimmed();
            r.charset = q->Text(QStringLiteral("CHARACTER_SET_NAME")).trimmed();
            r.collation = q->Text(QStringLiteral("COLLATION_NAME")).trimmed();
            // This is the table's next value, repeated on each row; it is used only for the
            // auto_increment column.
            r.identityStart = q->Text(QStringLiteral("IDENTITY_START"));
            mariaDB = q->Text(QStringLiteral("SERVER_VERSION")).contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
            rows.append(r);
        }
        q.reset();

        const bool withComment = Options && Options->ColumnComments;
        QString result;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const Row &r = rows.at(i);
            const QString extra = r.extra.toLower();
            QString identityType, identityParams, extraClause;
            bool stored = false;
            if (extra == QLatin1String("auto_increment")) {
                identityType = r.extra;
                identityParams = SequenceOptionsToText(QString(), QString(), QString(), r.identityStart, QString(),
                                                       QString(), QString(), QString(), QStringLiteral(" = "), false);
            } else if (extra.contains(QLatin1String("on update"))) {
                // The position is found in the lower-case copy but cut from the original:
                // "DEFAULT_GENERATED on update CURRENT_TIMESTAMP" yields "on update
                // CURRENT_TIMESTAMP".
                extraClause = r.extra.mid(extra.indexOf(QLatin1String("on update")));
            } else if (extra.contains(QLatin1String("generated")) && !r.generation.isEmpty()) {
                stored = !extra.contains(QLatin1String("virtual"));
            }
            const QString computed = r.generation;
            QString defaultValue;
            bool defaultIsExpression = false;
            // A generated column is kept free of a default, and so is one whose catalogue default
            // is NULL.
            if (computed.isEmpty() && !r.defaultIsNull) {
                if (mariaDB) {
                    // A default that is the string NULL arrives from MariaDB inside quotes, so it
                    // differs from the bare word and is kept.
                    if (r.defaultValue.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0) {
                        defaultValue = r.defaultValue;
                        defaultIsExpression = true;
                    }
                } else {
                    defaultValue = r.defaultValue;
                    // MySQL puts DEFAULT_GENERATED into EXTRA for an expression, which tells the
                    // function call uuid() from a string with the same characters.
                    defaultIsExpression = extra.contains(QLatin1String("default_generated"));
                }
            }

            // Three layouts share this loop: complete ALTER TABLE statements, an indented list
            // with commas between the columns, and one bare definition for a named column.
            QString line;
            if (CommentStatements)
                line = QStringLiteral("ALTER TABLE ") + quotePart(schema) + u'.' + quotePart(object)
                       + QStringLiteral(" MODIFY ");
            else if (ColumnName.isEmpty())
                line = QStringLiteral("  ");
            // Anything but YES in is_nullable counts as NOT NULL. The comment is passed along even
            // when withComment is off, so the item still receives it.
            line += quotePart(r.name) + u' '
                    + columnTypeText(r.name, r.type, r.columnType, defaultValue, defaultIsExpression, extraClause,
                                     computed, stored, r.length, r.scale, r.precision, r.nullable != QLatin1String("YES"),
                                     r.comment, withComment, r.charset, r.collation, identityType, identityParams,
                                     ColDefs, false, false);
            if (CommentStatements)
                line += Terminator;
            else if (i + 1 < rows.size())
                line += u',';
            result += line + QStringView(ScriptLineBreak);
        }
        // A table without matching rows gives an empty text, the same result as a failed read.
        return result;
    } catch (const Exception &) {
        // Ignored: columns that cannot be read give none; the caller marks the script.
        ignoreErrors<AnyError>("closing a catalogue cursor whose read already failed", [&] { Dataset->Close(); });
        return QString();
    }
}

// --- statements --------------------------------------------------------------

QString MySQLDropStatement(const QString &ObjectName, const QString &ObjectType, const TDBObjectScriptOptions *Options,
                           const QString &Terminator)
{
    return ScriptDropStatement(ObjectType, ObjectName, Terminator, Options, ddMYSQL);
}

QString MySQLIfNotExistsClause(const TDBObjectScriptOptions *Options)
{
    // The trailing space lets the caller put the object name straight after the clause; null
    // Options give an empty text.
    return Options && Options->ExistenceClauses ? QStringLiteral("IF NOT EXISTS ") : QString();
}

} // namespace tabulix
