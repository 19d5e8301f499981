/*
 * Writes the SQL scripts that recreate InterBase and Firebird objects, reading their definitions
 * from the RDB$ system tables. GetDBObjectDDL brings the name into its catalogue form and settles
 * whether a table is really a view; ObjectScript then packs names, options and terminator into a
 * TScript and hands it to the builder for the object type. The table builder draws on
 * GetConstraintDDL and GetIndexDDL, which can also return records of what they read. Queries all
 * run on the caller's one dataset, and opening one closes the one before, so rows still needed
 * must be copied out before the next query starts.
 */
#include "wzcommon/dialects/wzIBFamilyScripts.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dataaccess/WZTblUtilsQuote.h"
#include "wzcommon/dialects/wzUtils_FB.h"
#include "wzcommon/dialects/wzUtils_IB.h"
#include "wzcommon/dialects/wzUtils_IBFamily.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <algorithm>

namespace tabulix::ibfamily {

namespace {

// InterBase and Firebird 3 names are at most 31 characters long.
constexpr int kMaxName = 31;

// Names as the statements write them, for the dataset's engine.
struct TQuoting {
    // Read from the dataset once, at construction, so that all names of one script are quoted by
    // the same rules.
    TDbEngine engine;

    explicit TQuoting(TDataSet *dataset) : engine(GetDatasetEngine(dataset)) {}
    // Names are read as the catalogue stores them; quotes keep their exact
    // form wherever a keyword, a letter case or a character needs them.
    QString identifier(const QString &name) const
    {
        // ddIB is passed for Firebird datasets too; what varies between the servers here is the
        // engine.
        return QuoteIdentifierIfNeeded(name, QString(), QString(), ddIB, engine);
    }
    // The object kind is accepted but has no effect on the quoting: an index, a constraint and a
    // table name are all treated alike.
    QString object(const QString &, const QString &name) const { return identifier(name); }
    QString table(const QString &name) const { return identifier(name); }
    // A grantee or member read from the catalogue; PUBLIC is a word of the
    // statement, not a name.
    QString grantee(const QString &name) const
    {
        // Quoted, PUBLIC would be read as the name of an ordinary grantee. The comparison ignores
        // letter case and hands the word back as it came.
        return name.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0 ? name : identifier(name);
    }
};

// For names that are spliced into the query text instead of being bound as parameters. A table
// named A'B goes in as A''B, so the quote does not end the literal early.
QString literalBody(const QString &value)
{
    return SQLLiteralBody(value, ddIB);
}

// System table names are commonly CHAR columns padded with blanks, so an untrimmed value would
// fail the comparisons with fixed words and put blanks into quoted names.
QString trimmed(const TCatalogQuery &q, int index)
{
    return q.Text(index).trimmed();
}

// The same by field name, for queries whose column order is awkward to count. The name has to
// match the alias in the query, such as COLUMN_NAME.
QString trimmed(const TCatalogQuery &q, const char *name)
{
    return q.Text(QString::fromLatin1(name)).trimmed();
}

// Ends inside an open string literal: GetIndexDDL appends the table name, the closing quote and
// the ORDER BY. The outer join keeps indexes that belong to no constraint, with a null constraint
// type. The result is read by position, from 1 for the index name to 6 for the constraint type, so
// the select list must keep its order.
const QString kIndexQuery = QStringLiteral(
    "SELECT i.RDB$INDEX_ID as INDEX_POS, i.RDB$INDEX_NAME as INDEX_NAME, i.RDB$UNIQUE_FLAG as UNIQUENESS, "
    "i.RDB$INDEX_INACTIVE, i.RDB$INDEX_TYPE, i.RDB$EXPRESSION_SOURCE as EXPRESSION_SOURCE, rc.RDB$CONSTRAINT_TYPE "
    "FROM RDB$INDICES i LEFT OUTER JOIN RDB$RELATION_CONSTRAINTS rc ON ((rc.RDB$RELATION_NAME = i.RDB$RELATION_NAME "
    "and rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME)) WHERE i.RDB$RELATION_NAME = '");

// Sorted by position because the column order is part of an index: one on (B, A) is not the same
// as one on (A, B).
const QString kSegmentQuery = QStringLiteral(
    "SELECT RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = :IndexName ORDER BY RDB$FIELD_POSITION");

// Column 0, the constraint name, and column 3, the column name, are read by position in
// GetConstraintDDL. Sorting by field position gives the key's columns in their declared order.
const QString kPrimaryKeyQuery = QStringLiteral(
    "SELECT rc.RDB$CONSTRAINT_NAME, rc.RDB$RELATION_NAME AS TABLE_NAME, iseg.RDB$FIELD_POSITION, iseg.RDB$FIELD_NAME "
    "AS COLUMN_NAME FROM RDB$RELATION_CONSTRAINTS rc JOIN RDB$INDEX_SEGMENTS iseg ON iseg.RDB$INDEX_NAME = "
    "rc.RDB$INDEX_NAME WHERE rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND rc.RDB$RELATION_NAME = '%TableName%' ORDER BY "
    "2, 3");

// The column pairs of a foreign key in the key's own order: sorted by the
// referenced column names, a key on (B, A) would come back as (A, B).
const QString kForeignKeyQuery = QStringLiteral(
    "SELECT A.RDB$CONSTRAINT_NAME, A.RDB$RELATION_NAME AS TABLE_NAME, C.RDB$RELATION_NAME AS REFERENCED_TABLE_NAME, "
    "B.RDB$DELETE_RULE AS DELETE_RULE, B.RDB$UPDATE_RULE AS UPDATE_RULE, iseg1.RDB$FIELD_POSITION,iseg1.RDB$FIELD_NAME "
    "AS COLUMN_NAME, iseg2.RDB$FIELD_NAME AS REFERENCED_COLUMN_NAME FROM RDB$REF_CONSTRAINTS B, "
    "RDB$RELATION_CONSTRAINTS A JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = A.RDB$RELATION_NAME, "
    "RDB$RELATION_CONSTRAINTS C, RDB$INDICES I, RDB$INDEX_SEGMENTS iseg1, RDB$INDEX_SEGMENTS iseg2 WHERE "
    "A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' AND A.RDB$CONSTRAINT_NAME = B.RDB$CONSTRAINT_NAME AND B.RDB$CONST_NAME_UQ = "
    "C.RDB$CONSTRAINT_NAME AND I.RDB$INDEX_NAME = A.RDB$INDEX_NAME AND iseg1.RDB$INDEX_NAME = A.RDB$INDEX_NAME AND "
    "iseg2.RDB$INDEX_NAME = C.RDB$INDEX_NAME AND iseg1.RDB$FIELD_POSITION = iseg2.RDB$FIELD_POSITION AND "
    "A.RDB$RELATION_NAME = '%TableName%' ORDER BY 2, 1, 6");

// The server enforces a check through triggers, one for inserts and one for updates, with the same
// source. Trigger type 1, BEFORE INSERT, picks one of them, so a check comes back once. The source
// already holds the word CHECK and its condition.
const QString kCheckQuery = QStringLiteral(
    "SELECT CHK.RDB$CONSTRAINT_NAME, TRG.RDB$RELATION_NAME AS TABLE_NAME, TRG.RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS TRG "
    "JOIN RDB$CHECK_CONSTRAINTS CHK ON TRG.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME JOIN RDB$RELATION_CONSTRAINTS RELC "
    "ON CHK.RDB$CONSTRAINT_NAME = RELC.RDB$CONSTRAINT_NAME WHERE TRG.RDB$TRIGGER_TYPE = 1 AND TRG.RDB$RELATION_NAME = "
    "'%TableName%' ORDER BY 2, 1");

// A table may have several unique constraints. Sorting by constraint name and then by position
// keeps the columns of each together, which the grouping in GetConstraintDDL relies on.
const QString kUniqueQuery = QStringLiteral(
    "SELECT A.RDB$CONSTRAINT_NAME, A.RDB$RELATION_NAME AS TABLE_NAME, iseg.RDB$FIELD_POSITION, iseg.RDB$FIELD_NAME AS "
    "COLUMN_NAME FROM RDB$RELATION_CONSTRAINTS A JOIN RDB$INDEX_SEGMENTS iseg ON iseg.RDB$INDEX_NAME = "
    "A.RDB$INDEX_NAME WHERE A.RDB$CONSTRAINT_TYPE = 'UNIQUE' AND A.RDB$RELATION_NAME = '%TableName%' ORDER BY 2, 1, 3");

// The expression in parentheses; the server keeps most expression sources
// with their own, and a second pair would grow with every round trip.
QString parenthesized(const QString &expression)
{
    // Parentheses at both ends prove nothing yet: in "(A) + (B)" they belong to different pairs,
    // so the loop looks for the partner of the first one.
    if (expression.startsWith(u'(') && expression.endsWith(u')')) {
        int depth = 0;
        // The first return to depth zero decides. In "(A + B)" it comes at index 6, the last
        // character, and the text stays as it is; in "(A) + (B)" it comes at index 2, and the
        // result is "((A) + (B))".
        for (qsizetype i = 0; i < expression.size(); ++i) {
            if (expression.at(i) == u'(')
                ++depth;
            else if (expression.at(i) == u')' && --depth == 0)
                return i == expression.size() - 1 ? expression : u'(' + expression + u')';
        }
    }
    // Reached when an end lacks its parenthesis, or when the first one is never closed, as in
    // "((A)".
    return u'(' + expression + u')';
}

// One constraint while its rows are being collected. An empty kind means that nothing is pending;
// otherwise it is "p", "f", "u" or "c". The body keeps %List1 and %List2 in place of the column
// lists until the last column is known.
struct TPendingConstraint {
    QString kind, name, columns, refColumns, refTable, deleteRule, updateRule, body;
};

} // namespace

// Makes a table name usable as part of a generated index name, without quotes. "Orders" becomes
// "TORDERS", "1A" becomes "T1A" and "MY TABLE" becomes "MY_TABLE".
QString MakeIdentifier(const QString &Text)
{
    QString result = Text;
    // A leading digit, a lower-case letter or a keyword calls for the T in front and for capitals.
    // The isEmpty test guards front(), which must not be called on an empty string. Keywords are
    // looked up for ddORA.
    if ((!Text.isEmpty() && Text.front() >= u'0' && Text.front() <= u'9') || Text != Text.toUpper()
        || IsSQLKeyword(Text, ddORA))
        result = u'T' + Text.toUpper();
    for (QChar &c : result) {
        // The ranges are plain ASCII, so a capital such as Ä, which passes the toUpper test
        // unchanged, still turns into "_".
        const bool kept = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                          || c == u'_' || c == u'$';
        if (!kept)
            c = u'_';
    }
    return result;
}

// Works in two passes: the first copies the selected indexes into a list, the second reads the
// columns of each and writes its statement. Indexes of constraints can be left out by constraint
// type or by the names in ConstraintAttrs. The column separator affects the records and the
// generated names, not the column list in the SQL.
QString GetIndexDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable, const QString &Prefix,
                    const QString &ColumnSeparator, const QString &Suffix, int KindFilter, bool FillAttrs,
                    bool AttrsOnly, TDBIndexAttrs &IndexAttrs, const QStringList &SkipConstraintTypes,
                    const TDBConstraintAttrs &ConstraintAttrs)
{
    const TQuoting quoting(Dataset);
    // Exact comparison, letter case included. It decides whether the indexes keep their names or
    // get generated ones.
    const bool same = SourceTable == TargetTable;
    struct TIndexRow {
        QString name, expression, inactive, type;
        bool primary = false, unique = false;
    };
    // The rows have to be held here because the column query of the second pass runs on the same
    // dataset. The block below closes the index query before that pass begins.
    QList<TIndexRow> rows;
    // Without FillAttrs the caller's list is neither cleared nor appended to.
    if (FillAttrs)
        IndexAttrs.clear();
    {
        // Closes the literal that kIndexQuery leaves open and sorts by index id, which gives the
        // script a steady order.
        TCatalogQuery q(Dataset, kIndexQuery + literalBody(SourceTable) + QStringLiteral("' ORDER BY 1"));
        for (; !q.Eof(); q.Next()) {
            TIndexRow row;
            row.name = trimmed(q, 1);
            const QString constraintType = trimmed(q, 6);
            row.primary = constraintType == QLatin1String("PRIMARY KEY");
            // A null flag arrives as empty text and counts as not unique.
            row.unique = trimmed(q, 2) == QLatin1String("1");
            row.expression = trimmed(q, 5);
            bool selected = false;
            // 0 takes all indexes, 1 the primary key's, 2 all but the primary key's and 3 those
            // that are not unique. Any other number takes none. Table scripts pass 2, because the
            // primary key is written as a constraint.
            switch (KindFilter) {
            case 0: selected = true; break;
            case 1: selected = row.primary; break;
            case 2: selected = !row.primary; break;
            case 3: selected = !row.unique; break;
            default: break;
            }
            // An index without a constraint has an empty constraint type and cannot be dropped by
            // the type list. The name test covers keys whose index bears the name of the
            // constraint itself: if that constraint is already recorded, creating the index again
            // would clash with it.
            if (!selected || (!constraintType.isEmpty() && SkipConstraintTypes.contains(constraintType))
                || std::any_of(ConstraintAttrs.begin(), ConstraintAttrs.end(),
                               [&](const TDBConstraintAttr &c) { return c.ConstraintName == row.name; }))
                continue;
            row.inactive = trimmed(q, 3);
            row.type = trimmed(q, 4);
            rows.append(row);
        }
    }

    QString ddl;
    // The names given out so far, passed to MakeUniqueName so that two indexes on the same columns
    // of a copy do not end up with one name.
    TStringList used;
    const QString target = quoting.table(TargetTable);
    for (const TIndexRow &row : rows) {
        TDBIndexAttr attr;
        // The record keeps the name from the source catalogue, also when the statement for a copy
        // gets a generated one.
        attr.IndexName = row.name;
        attr.PrimaryKey = row.primary;
        attr.Unique = row.unique;
        // Type 1 marks a descending index; 0 or null leaves the word out, as ascending is the
        // default.
        attr.Descending = row.type == QLatin1String("1");
        QString statement = QStringLiteral("CREATE ");
        if (row.unique)
            statement += QStringLiteral("UNIQUE ");
        if (attr.Descending)
            statement += QStringLiteral("DESCENDING ");
        // The name is a placeholder for now, because a generated name is built from the columns,
        // which are read further down.
        statement += QStringLiteral("INDEX %INDEX_NAME% ON ") + target;
        // An index on an expression has no column segments, so the expression takes the place of
        // the column list, and ColNames stays empty in its record.
        if (!row.expression.isEmpty()) {
            attr.Expression = row.expression;
            statement += QStringLiteral(" COMPUTED BY ") + parenthesized(row.expression);
        } else {
            // Two lists from the same rows: the plain names go into the record and the generated
            // name, the quoted ones into the statement.
            QStringList names, quoted;
            TCatalogQuery segments(Dataset, kSegmentQuery, {{QStringLiteral("IndexName"), row.name}});
            for (; !segments.Eof(); segments.Next()) {
                names << trimmed(segments, 0);
                quoted << quoting.identifier(names.back());
            }
            attr.ColNames = names.join(ColumnSeparator);
            statement += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + u')';
        }
        QString name = row.name;
        // A copy cannot take over the names, since index names are unique across the database. For
        // target ORDERS2 and columns "A, B" the proposal is IDX_ORDERS2_A_B, which MakeUniqueName
        // gets together with the limit of 31 characters. The replacement looks for ", ", the
        // separator that table scripts pass.
        if (!same)
            name = MakeUniqueName(QStringLiteral("IDX_") + MakeIdentifier(TargetTable) + u'_'
                                      + QString(attr.ColNames).replace(QStringLiteral(", "), QStringLiteral("_")),
                                  kMaxName, used);
        used.Add(name);
        const QString quotedName = quoting.object(QStringLiteral("INDEX"), name);
        // The placeholder stands before the table name, the columns and the expression, so
        // replacing the first occurrence cannot touch any of those.
        ReplaceFirst(statement, QStringLiteral("%INDEX_NAME%"), quotedName);
        // Recorded before the AttrsOnly test, so a caller that wants just the records still gets
        // them, with empty text as the result.
        if (FillAttrs)
            IndexAttrs.append(attr);
        if (AttrsOnly)
            continue;
        ddl += Prefix + statement + u';' + Suffix + QStringView(ScriptLineBreak);
        // CREATE INDEX makes an active index, so one that is switched off in the source needs a
        // second statement to match it.
        if (row.inactive == QLatin1String("1"))
            ddl += Prefix + QStringLiteral("ALTER INDEX ") + quotedName + QStringLiteral(" INACTIVE;") + Suffix
                   + QStringView(ScriptLineBreak);
    }
    return ddl;
}

// The words are spelled as RDB$CONSTRAINT_TYPE stores them, because GetIndexDDL compares them
// literally. An empty list means that no index is left out by its constraint type.
QStringList ConstraintIndexTypes(bool SkipConstraintIndexes)
{
    if (!SkipConstraintIndexes)
        return {};
    return {QStringLiteral("PRIMARY KEY"), QStringLiteral("FOREIGN KEY"), QStringLiteral("UNIQUE")};
}

// Reads each requested kind with a query of its own and turns the rows into ALTER TABLE statements
// or, with Inline, into clauses for CREATE TABLE separated by commas. The lambda readKind gathers
// the rows of one constraint, and complete writes it out. A failing query is not caught here:
// tableScript, for one, catches it or runs the call inside a section.
QString GetConstraintDDL(TDataSet *Dataset, const QString &SourceTable, const QString &TargetTable,
                         const QString &Indent, const QString &Terminator, bool PrimaryKey, bool ForeignKeys,
                         bool Unique, bool Check, bool Inline, bool FillAttrs, TDBConstraintAttrs &ConstraintAttrs)
{
    const TQuoting quoting(Dataset);
    // Constraint names are written when source and target are the same table, compared with letter
    // case.
    const bool same = SourceTable == TargetTable;
    QString ddl;
    if (FillAttrs)
        ConstraintAttrs.clear();

    // Writes the pending constraint and resets it. With nothing pending it does nothing, so it can
    // be called ahead of the first row and after the last one.
    auto complete = [&](TPendingConstraint &c) {
        if (c.kind.isEmpty())
            return;
        QString clause = Inline ? Indent
                                : QStringLiteral("ALTER TABLE ") + quoting.table(TargetTable)
                                      + QStringView(ScriptLineBreak) + QStringLiteral("  ADD ");
        // Names the server made up, and every name of a copy, are left to
        // the server.
        if (same && !c.name.startsWith(QLatin1String("INTEG_")))
            clause += QStringLiteral("CONSTRAINT ") + quoting.object(QStringLiteral("CONSTRAINT"), c.name)
                      + QStringView(ScriptLineBreak) + Indent + QStringLiteral("  ");
        // The column lists go in at this point because they grow row by row until the constraint
        // is complete.
        QString body = c.body;
        ReplaceFirst(body, QStringLiteral("%List1"), c.columns);
        ReplaceFirst(body, QStringLiteral("%List2"), c.refColumns);
        clause += body;
        // An inline clause is preceded by a comma unless it is the first, which is when ddl is
        // still empty. This holds across kinds, since they all append to the same ddl.
        if (!Inline)
            clause += u';' + Terminator + QStringView(ScriptLineBreak);
        else if (!ddl.isEmpty())
            ddl += u',' + QStringView(ScriptLineBreak);
        ddl += clause;
        // The record gets the body with its columns filled in, but without the ALTER TABLE and
        // CONSTRAINT parts.
        if (FillAttrs)
            ConstraintAttrs.append(ConstraintRecord(c.name, c.kind, body, c.columns, c.refTable, c.refColumns,
                                                    c.updateRule, c.deleteRule));
        // Clears the kind as well, which keeps the next call from writing the same constraint
        // twice.
        c = TPendingConstraint();
    };

    // Rows of one constraint must arrive next to each other, as the ORDER BY of the queries
    // ensures: a change of name is what ends a constraint.
    const auto readKind = [&](const QString &kind, const QString &query) {
        // replace works in place, so it is given a copy; the query constants are shared by all
        // calls.
        TCatalogQuery q(Dataset, QString(query).replace(QLatin1String("%TableName%"), literalBody(SourceTable)));
        TPendingConstraint pending;
        for (; !q.Eof(); q.Next()) {
            const QString name = trimmed(q, 0);
            // A check comes as a single row that already holds its full text, so it is written at
            // once, with no columns to collect.
            if (kind == QLatin1String("c")) {
                complete(pending);
                pending.kind = kind;
                pending.name = name;
                pending.body = q.Text(2);
                complete(pending);
                continue;
            }
            const bool foreign = kind == QLatin1String("f");
            // The foreign key query has more columns ahead of the column name, so it is read by
            // alias there and by position 3 for primary keys and unique constraints.
            const QString column = quoting.identifier(foreign ? trimmed(q, "COLUMN_NAME") : trimmed(q, 3));
            const QString refColumn = foreign ? quoting.identifier(trimmed(q, "REFERENCED_COLUMN_NAME")) : QString();
            // A further column of the same constraint. The rows (PK_T, A) and (PK_T, B) give the
            // columns "A, B" and in the end PRIMARY KEY (A, B). For a foreign key the referenced
            // list grows in step, so the pairs stay matched by position.
            if (!pending.kind.isEmpty() && pending.name == name) {
                pending.columns += QStringLiteral(", ") + column;
                if (foreign)
                    pending.refColumns += QStringLiteral(", ") + refColumn;
                continue;
            }
            // The name has changed, so the constraint before it has all its columns and can be
            // written.
            complete(pending);
            pending.kind = kind;
            pending.name = name;
            pending.columns = column;
            if (kind == QLatin1String("p")) {
                pending.body = QStringLiteral("PRIMARY KEY (%List1)");
            } else if (kind == QLatin1String("u")) {
                pending.body = QStringLiteral("UNIQUE (%List1)");
            } else {
                pending.refTable = trimmed(q, "REFERENCED_TABLE_NAME");
                pending.refColumns = refColumn;
                pending.deleteRule = trimmed(q, "DELETE_RULE");
                pending.updateRule = trimmed(q, "UPDATE_RULE");
                pending.body = QStringLiteral("FOREIGN KEY (%List1) REFERENCES ") + quoting.table(pending.refTable)
                               + QStringLiteral(" (%List2)");
                // RESTRICT is what the catalogue holds when no rule was declared, so the clause is
                // left out; CASCADE, for example, gives ON DELETE CASCADE.
                if (pending.deleteRule != QLatin1String("RESTRICT"))
                    pending.body += QStringLiteral(" ON DELETE ") + pending.deleteRule;
                if (pending.updateRule != QLatin1String("RESTRICT"))
                    pending.body += QStringLiteral(" ON UPDATE ") + pending.updateRule;
            }
        }
        // No change of name follows the last constraint, so without this call it would be lost.
        complete(pending);
    };

    // The primary key goes first, as a foreign key of the table to itself may refer to it.
    if (PrimaryKey)
        readKind(QStringLiteral("p"), kPrimaryKeyQuery);
    if (ForeignKeys)
        readKind(QStringLiteral("f"), kForeignKeyQuery);
    if (Check)
        readKind(QStringLiteral("c"), kCheckQuery);
    if (Unique)
        readKind(QStringLiteral("u"), kUniqueQuery);
    // Ends the last clause, so that the closing parenthesis of CREATE TABLE starts on a line of
    // its own.
    if (Inline && !ddl.isEmpty())
        ddl += QStringView(ScriptLineBreak);
    return ddl;
}

// Turns the privilege letter of RDB$USER_PRIVILEGES into the word of a GRANT statement. Blanks and
// letter case do not matter, and the first letter alone counts.
QString PrivilegeText(const QString &Letter)
{
    const QString letter = Letter.trimmed().left(1).toUpper();
    if (letter.isEmpty())
        return QString();
    switch (letter.front().unicode()) {
    case u'R': return QStringLiteral("REFERENCES");
    case u'I': return QStringLiteral("INSERT");
    case u'U': return QStringLiteral("UPDATE");
    case u'D': return QStringLiteral("DELETE");
    case u'S': return QStringLiteral("SELECT");
    case u'X': return QStringLiteral("EXECUTE");
    // Empty text tells the callers to skip the row. This also drops "M", role membership, which
    // the role query of heldGrants does not filter out.
    default: return QString();
    }
}

// Turns RDB$TRIGGER_TYPE into the words of CREATE TRIGGER. A code that cannot be read comes back
// as it was given, so the script shows the number instead of a wrong phrase.
QString TriggerTypeText(const QString &Code)
{
    bool ok = false;
    const qlonglong type = Code.trimmed().toLongLong(&ok);
    if (!ok || type < 1)
        return Code;
    // Entry 0 is a filler: two zero bits mean that the slot holds no action, and such a slot is
    // never looked up.
    static const char *const actions[] = {nullptr, "INSERT", "UPDATE", "DELETE"};
    if (type < 8192) {
        // Phase in the lowest bit and up to three actions of two bits each,
        // counted from one.
        const qlonglong v = type + 1;
        QStringList words;
        // Type 1 gives v = 2: the lowest bit is 0 and the first slot is 1, so BEFORE INSERT. Type
        // 17 gives v = 18, with slots 1 and 2: BEFORE INSERT OR UPDATE. Type 114 gives v = 115,
        // with the lowest bit set and slots 1, 2 and 3: AFTER INSERT OR UPDATE OR DELETE.
        for (int shift : {1, 3, 5}) {
            const int action = int((v >> shift) & 3);
            if (action)
                words << QString::fromLatin1(actions[action]);
        }
        // The phase and the three slots fill bits 0 to 6. A bit above them, or no action at all,
        // means that the code does not follow this pattern.
        if (words.isEmpty() || (v >> 7) != 0)
            return Code;
        return ((v & 1) ? QStringLiteral("AFTER ") : QStringLiteral("BEFORE ")) + words.join(QStringLiteral(" OR "));
    }
    static const char *const events[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                         "TRANSACTION ROLLBACK"};
    // Database triggers are numbered from 8192 in the order of the array: 8194 gives entry 2, ON
    // TRANSACTION START.
    if (type >= 8192 && type <= 8196)
        return QStringLiteral("ON ") + QString::fromLatin1(events[type - 8192]);
    return Code;
}

namespace {

// One object script under way: its names, terminator and options.
struct TScript {
    // ObjectScript initializes these fields by position, so a change of their order or number has
    // to be made there too.
    TDBDrv drv;
    TDataSet *dataset;
    // May be null, and so may the attribute list below; on() and attribute() take care of that for
    // the builders.
    const TDBObjectScriptOptions *options;
    TStrings *attributes;
    TQuoting quoting;
    // The first two names are as the catalogue stores them, for parameters and comparisons; target
    // and source are the same names quoted for statements. The last field is what follows the
    // semicolon of a statement, empty when the terminator is the semicolon itself.
    QString targetName, sourceName, target, source, t;

    // Without options a switch reads as off. The one exception is made in tableScript, which then
    // writes CREATE TABLE all the same.
    bool on(bool TDBObjectScriptOptions::*flag) const { return options && options->*flag; }

    // The on() test also makes sure that options is not null where CommentOutDrop is read. In the
    // commented form the terminator stands inside the comment, so no empty statement is left
    // outside.
    QString drop(const QString &kind) const
    {
        if (!on(&TDBObjectScriptOptions::IncludeDrop))
            return QString();
        QString statement = QStringLiteral("DROP ") + kind + u' ' + target + u';' + t;
        if (options->CommentOutDrop)
            statement = QStringLiteral("/* ") + statement + QStringLiteral(" */");
        return statement + QStringView(ScriptLineBreak);
    }
    QString head(const QString &title) const { return ScriptSectionHead(title, drv); }
    // Gives the caller facts about the object as NAME=value lines; without a list the call does
    // nothing.
    void attribute(const QString &name, const QString &value) const
    {
        if (attributes)
            attributes->Add(name + u'=' + value);
    }
    // Binds the plain source name, so no quoting is needed in the SQL. TCatalogQuery cannot be
    // copied: the returned object is built directly in the caller's variable, and the dataset is
    // closed when that variable goes out of scope.
    TCatalogQuery query(const QString &sql, const QString &param = QStringLiteral("ObjectName")) const
    {
        return TCatalogQuery(dataset, sql, {{param, sourceName}});
    }
};

// Views, triggers and procedures can hold privileges, and the statement must say which of these
// the grantee is. Other types, such as users (8) and roles (13), are named without a word in
// front.
QString granteePrefix(const QString &userType)
{
    if (userType == QLatin1String("1"))
        return QStringLiteral("VIEW ");
    if (userType == QLatin1String("2"))
        return QStringLiteral("TRIGGER ");
    if (userType == QLatin1String("5"))
        return QStringLiteral("PROCEDURE ");
    return QString();
}

// The field arrives unquoted and is quoted here, whereas object and grantee must come ready for
// the statement. With a field the privilege covers that column alone: GRANT UPDATE (PRICE) ON
// ORDERS TO CLERK WITH GRANT OPTION.
QString grantLine(const TScript &s, const QString &privilege, const QString &field, const QString &object,
                  const QString &grantee, bool grantOption)
{
    QString line = QStringLiteral("GRANT ") + privilege;
    if (!field.isEmpty())
        line += QStringLiteral(" (") + s.quoting.identifier(field) + u')';
    line += QStringLiteral(" ON ") + object + QStringLiteral(" TO ") + grantee;
    if (grantOption)
        line += QStringLiteral(" WITH GRANT OPTION");
    return line + u';' + s.t + QStringView(ScriptLineBreak);
}

// Grants on a table or view.
QString relationGrants(const TScript &s)
{
    QString text;
    // Privilege "M" is role membership, not a right on a relation, and is left out. The columns
    // are read by position: user, grant option, field, user type, privilege.
    auto q = s.query(QStringLiteral(
        "SELECT PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE FROM "
        "RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL WHERE PRV.RDB$RELATION_NAME = :TableName AND REL.RDB$RELATION_NAME "
        "= PRV.RDB$RELATION_NAME AND PRV.RDB$PRIVILEGE <> 'M' ORDER BY PRV.RDB$USER_TYPE, PRV.RDB$USER, "
        "PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION"),
                     QStringLiteral("TableName"));
    for (; !q.Eof(); q.Next()) {
        const QString privilege = PrivilegeText(trimmed(q, 4));
        if (privilege.isEmpty())
            continue;
        // The rows are those of the source, but the statement names the target, so a copy gets the
        // same grants as its model.
        text += grantLine(s, privilege, trimmed(q, 2), s.target,
                          granteePrefix(trimmed(q, 3)) + s.quoting.grantee(trimmed(q, 0)), trimmed(q, 1) == QLatin1String("1"));
    }
    return text;
}

// Grants an object holds on tables and views; Holder is how the statement
// names it.
QString heldGrants(const TScript &s, const QString &userType, const QString &holder)
{
    const bool role = userType == QLatin1String("13");
    // The role query leaves out the join with RDB$RELATIONS, because the join would drop the
    // procedures a role may execute. The other query has it and so returns tables and views alone.
    // Its %1 takes one of the fixed codes that codeGrants passes: 1, 2 or 5.
    const QString sql =
        role ? QStringLiteral("SELECT PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE, "
                              "PRV.RDB$RELATION_NAME, PRV.RDB$OBJECT_TYPE FROM RDB$USER_PRIVILEGES PRV WHERE PRV.RDB$USER = :ObjectName AND "
                              "PRV.RDB$USER_TYPE = 13 ORDER BY PRV.RDB$USER, PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION")
             : QStringLiteral("SELECT PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, "
                              "PRV.RDB$PRIVILEGE, PRV.RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES PRV, RDB$RELATIONS REL "
                              "WHERE PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME AND PRV.RDB$USER = :ObjectName AND "
                              "PRV.RDB$USER_TYPE = %1 AND PRV.RDB$PRIVILEGE <> 'M' ORDER BY PRV.RDB$USER, "
                              "PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION")
                   .arg(userType);
    QString text;
    auto q = s.query(sql);
    // The fields are read by name, since the two queries return them in different orders.
    for (; !q.Eof(); q.Next()) {
        const QString privilege = PrivilegeText(q.Text(QStringLiteral("RDB$PRIVILEGE")).trimmed());
        if (privilege.isEmpty())
            continue;
        // A role may hold the right to run a procedure, which the statement
        // names as one.
        QString object = s.quoting.table(q.Text(QStringLiteral("RDB$RELATION_NAME")).trimmed());
        if (role && q.Text(QStringLiteral("RDB$OBJECT_TYPE")).trimmed() == QLatin1String("5"))
            object = QStringLiteral("PROCEDURE ") + object;
        text += grantLine(s, privilege, q.Text(QStringLiteral("RDB$FIELD_NAME")).trimmed(), object, holder,
                          q.Text(QStringLiteral("RDB$GRANT_OPTION")).trimmed() == QLatin1String("1"));
    }
    return text;
}

// Used for tables. roleScript and codeGrants write the same head themselves, as they put several
// bodies under it.
QString grantSection(const TScript &s, const std::function<QString()> &body)
{
    return ScriptSection(QStringLiteral("Grant object privileges"), s.drv, body);
}

// The column part of the source's CREATE TABLE; Names gets its columns that
// are not computed.
QString readColumns(const TScript &s, TStrings *names)
{
    return s.drv == ddFB ? FBGetColumnDefs(s.dataset, s.sourceName, nullptr, names)
                         : IBGetColumnDefs(s.dataset, s.sourceName, nullptr, names);
}

// Writes the sections in the order a script has to run: the table, its data, constraints, indexes
// and grants. Two results are carried between sections: the column names, for the data copy, and
// the constraints written inline, for the index section.
QString tableScript(const TScript &s, const QString &columnDDL)
{
    const bool inlineForm = s.on(&TDBObjectScriptOptions::InlineConstraints);
    const bool checks = s.on(&TDBObjectScriptOptions::CheckConstraints);
    QString script;
    QString columns = columnDDL;
    TStringList names;
    // Tells whether names was filled. Column text handed in by the caller leaves it empty, and the
    // data copy then has to read the names itself.
    bool namesRead = false;
    TDBConstraintAttrs constraints;
    // A call without options still gets the CREATE TABLE statement, though none of the optional
    // sections.
    if (!s.options || s.options->CreateTable) {
        if (columns.isEmpty()) {
            try {
                columns = readColumns(s, &names);
                // Set after the read has returned, so that a failed read is not mistaken for a
                // table without columns.
                namesRead = true;
            } catch (const Exception &) {
                // Ignored: columns that cannot be read are marked in the script below.
                columns.clear();
            }
        }
        script += s.drop(QStringLiteral("TABLE")) + s.head(QStringView(SectionCreateTable).toString());
        if (columns.isEmpty()) {
            script += QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
        } else {
            script += QStringLiteral("CREATE TABLE ") + s.target + QStringLiteral(" (") + QStringView(ScriptLineBreak);
            QString clauses;
            if (inlineForm) {
                try {
                    // The CheckConstraints switch stands for unique constraints as well, hence
                    // checks twice. The records are filled because the index section uses them to
                    // leave out indexes of the constraints written here.
                    clauses = GetConstraintDDL(s.dataset, s.sourceName, s.targetName, QStringLiteral("  "), s.t,
                                               s.options->PrimaryKey, s.options->ForeignKeys, checks, checks, true,
                                               true, constraints);
                } catch (const Exception &) {
                    // Ignored: constraints that cannot be read inline are left to the separate statements.
                    clauses.clear();
                    // A partly filled list would make the index section drop indexes whose
                    // constraints never reached the script.
                    constraints.clear();
                }
            }
            if (!clauses.isEmpty()) {
                // Trailing white space goes first, so that the comma follows the last column
                // directly and not on a line of its own.
                while (!columns.isEmpty() && columns.back().isSpace())
                    columns.chop(1);
                script += columns + u',' + QStringView(ScriptLineBreak) + clauses;
            } else {
                script += columns;
            }
            // The table must be committed before rows can be inserted into it, as the copy section
            // does next.
            script += QStringLiteral(");") + s.t + QStringView(ScriptLineBreak) + QStringLiteral("COMMIT;") + s.t
                      + QStringView(ScriptLineBreak);
        }
    }

    // There is nothing to copy when source and target are one table. Scripts from GetDBObjectDDL
    // use one name for both, so they never get this section.
    if (s.on(&TDBObjectScriptOptions::CopyData) && s.targetName.compare(s.sourceName, Qt::CaseInsensitive) != 0) {
        script += ScriptSection(QStringView(SectionCopyTableData).toString(), s.drv, [&]() -> QString {
            // The list leaves out computed columns, which do not accept values in an INSERT.
            if (!namesRead)
                readColumns(s, &names);
            QString list;
            // One list serves both the insert and the select, so the columns match by position. It
            // has a comma after each name but the last.
            for (int i = 0; i < names.Count(); ++i)
                list += QStringLiteral("  ") + s.quoting.identifier(names[i]) + (i + 1 < names.Count() ? u"," : u"")
                        + QStringView(ScriptLineBreak);
            return QStringLiteral("insert into ") + s.target + u'(' + QStringView(ScriptLineBreak) + list + u')'
                   + QStringView(ScriptLineBreak) + QStringLiteral("select ") + QStringView(ScriptLineBreak) + list
                   + QStringLiteral("from ") + s.source + u';' + s.t + QStringView(ScriptLineBreak)
                   + QStringLiteral("COMMIT;") + s.t + QStringView(ScriptLineBreak);
        });
    }

    // The record list is needed for the call alone and stays empty, as FillAttrs is false. With an
    // empty indent and Inline off, each constraint becomes an ALTER TABLE statement.
    const auto constraintSection = [&](const QString &title, bool primary, bool foreign, bool unique, bool check) {
        script += ScriptSection(title, s.drv, [&] {
            TDBConstraintAttrs none;
            return GetConstraintDDL(s.dataset, s.sourceName, s.targetName, QString(), s.t, primary, foreign, unique,
                                    check, false, false, none);
        });
    };
    if (!inlineForm) {
        if (s.on(&TDBObjectScriptOptions::PrimaryKey))
            constraintSection(QStringView(SectionPrimaryKey).toString(), true, false, false, false);
        if (s.on(&TDBObjectScriptOptions::ForeignKeys))
            constraintSection(QStringView(SectionForeignKeys).toString(), false, true, false, false);
        // One switch gives two sections, the checks and the unique constraints, just as it covers
        // both kinds in the inline form.
        if (checks) {
            constraintSection(QStringView(SectionCheckConstraints).toString(), false, false, false, true);
            constraintSection(QStringLiteral("Create unique constraints"), false, false, true, false);
        }
    }

    if (s.on(&TDBObjectScriptOptions::Indexes)) {
        // The keys this script writes make their own indexes: written again,
        // they would stop the script.
        QStringList skipped;
        // With the switch off the key is not written, and its index is then scripted like an
        // ordinary one.
        if (s.on(&TDBObjectScriptOptions::ForeignKeys))
            skipped << QStringLiteral("FOREIGN KEY");
        if (checks)
            skipped << QStringLiteral("UNIQUE");
        // The primary key is missing from the skipped types because kind filter 2 already leaves
        // its index out. The constraint list has entries here just when clauses were written
        // inline.
        script += ScriptSection(QStringView(SectionIndices).toString(), s.drv, [&] {
            TDBIndexAttrs indexes;
            return GetIndexDDL(s.dataset, s.sourceName, s.targetName, QString(), QStringLiteral(", "), s.t, 2, false,
                               false, indexes, skipped, constraints);
        });
    }

    if (s.on(&TDBObjectScriptOptions::Grants))
        script += grantSection(s, [&] { return relationGrants(s); });
    return script;
}

// Builds the view from its column list and its stored source, which holds the SELECT without the
// CREATE VIEW head. The script ends without a terminator; codeGrants adds one when grants follow.
QString viewScript(const TScript &s)
{
    QString script;
    QString source;
    QStringList columns;
    {
        auto q = s.query(QStringLiteral(
            "select rt.rdb$view_source as A_SOURCE, rf.RDB$FIELD_POSITION as FIELD_POSITION, rf.rdb$field_name as "
            "FIELD_NAME from rdb$types t join rdb$fields f on (t.rdb$type = f.rdb$field_type) join rdb$relation_fields "
            "rf on (f.rdb$field_name = rf.rdb$field_source) join rdb$relations rt on (rf.rdb$relation_name = "
            "rt.rdb$relation_name) where f.rdb$field_name = rf.rdb$field_source   and t.rdb$type = f.rdb$field_type   "
            "and t.RDB$FIELD_NAME = 'RDB$FIELD_TYPE'   and rt.rdb$relation_name = :ObjectName order by 2"));
        for (; !q.Eof(); q.Next()) {
            // Each row carries one column together with the whole source, so the source is taken
            // once, from the first row, while the list is still empty.
            if (columns.isEmpty())
                source = q.Text(QStringLiteral("A_SOURCE"));
            columns << s.quoting.identifier(TrimRightText(q.Text(QStringLiteral("FIELD_NAME"))));
        }
    }
    if (!columns.isEmpty()) {
        script += s.drop(QStringLiteral("VIEW")) + QStringLiteral("CREATE VIEW ") + s.target + QStringLiteral(" (")
                  + QStringView(ScriptLineBreak);
        for (qsizetype i = 0; i < columns.size(); ++i)
            script += QStringLiteral("  ") + columns.at(i) + (i + 1 < columns.size() ? u"," : u"")
                      + QStringView(ScriptLineBreak);
    }
    // Leading blanks and line breaks of the stored source are skipped, so the SELECT starts right
    // on the line after AS.
    qsizetype start = 0;
    while (start < source.size() && source.at(start).isSpace())
        ++start;
    return script + u')' + QStringView(ScriptLineBreak) + QStringLiteral("AS") + QStringView(ScriptLineBreak)
           + source.mid(start);
}

// The query returns one row per parameter, with the source repeated in each. The order by
// parameter type and number gives inputs and outputs in their declared order.
QString procedureScript(const TScript &s)
{
    auto q = s.query(QStringLiteral(
        "SELECT p.RDB$SYSTEM_FLAG, p.RDB$PROCEDURE_NAME, p.RDB$PROCEDURE_SOURCE, pp.RDB$PARAMETER_NAME, "
        "pp.RDB$PARAMETER_TYPE, f.RDB$FIELD_TYPE as FIELD_TYPE, t.rdb$type_name as TYPE_NAME, f.rdb$character_length as "
        "CHARACT_LENGTH, f.rdb$field_length as FIELD_LENGTH, f.RDB$FIELD_PRECISION as FIELD_PRECISION, "
        "f.RDB$FIELD_SCALE as FIELD_SCALE, cs.rdb$character_set_name as CHARACTER_SET, f.RDB$FIELD_SUB_TYPE as "
        "FIELD_SUB_TYPE, f.RDB$SEGMENT_LENGTH as SEGMENT_LENGTH FROM RDB$PROCEDURES p LEFT OUTER JOIN "
        "RDB$PROCEDURE_PARAMETERS pp ON (p.RDB$PROCEDURE_NAME = pp.RDB$PROCEDURE_NAME) LEFT OUTER JOIN RDB$FIELDS f ON "
        "(pp.RDB$FIELD_SOURCE = f.RDB$FIELD_NAME) LEFT OUTER JOIN RDB$TYPES t ON (f.RDB$FIELD_TYPE = t.RDB$TYPE AND "
        "t.RDB$FIELD_NAME = 'RDB$FIELD_TYPE') LEFT OUTER JOIN rdb$character_sets cs on (cs.rdb$character_set_id = "
        "f.rdb$character_set_id) WHERE p.RDB$PROCEDURE_NAME = :ObjectName ORDER BY pp.RDB$PARAMETER_TYPE, "
        "pp.RDB$PARAMETER_NUMBER"));
    if (q.Eof())
        return QStringView(ScriptLineBreak).toString();
    // Taken from the first row, because the loop below moves the dataset past it.
    const QString source = q.Text(QStringLiteral("RDB$PROCEDURE_SOURCE"));
    const QString systemFlag = trimmed(q, "RDB$SYSTEM_FLAG");
    QStringList inputs, outputs;
    for (; !q.Eof(); q.Next()) {
        const QString name = trimmed(q, "RDB$PARAMETER_NAME");
        // The outer join returns a procedure without parameters as one row with a null parameter
        // name.
        if (name.isEmpty())
            break;
        const int fieldType = trimmed(q, "FIELD_TYPE").toInt();
        // Text parameters by their length in characters: the byte length
        // of a multi-byte character set would widen them.
        const bool text = fieldType == 14 || fieldType == 37 || fieldType == 40;
        const QString characters = trimmed(q, "CHARACT_LENGTH");
        // A VARCHAR(10) in UTF8 has 10 characters but a field length of 40 bytes; 10 is what the
        // declaration needs. When the character length is null, the field length has to do.
        const QString length = text && !characters.isEmpty() ? characters : trimmed(q, "FIELD_LENGTH");
        const QString type = ColumnTypeText(s.drv, nullptr, fieldType, false, trimmed(q, "FIELD_SUB_TYPE"), QString(),
                                            QString(), length, trimmed(q, "FIELD_PRECISION"), trimmed(q, "FIELD_SCALE"),
                                            QString(), trimmed(q, "SEGMENT_LENGTH"), trimmed(q, "CHARACTER_SET"),
                                            QString(), QString(), QString(), false);
        (trimmed(q, "RDB$PARAMETER_TYPE") == QLatin1String("1") ? outputs : inputs)
            << QStringLiteral("  ") + s.quoting.identifier(name) + u' ' + type;
    }
    // Both lists are optional. A single input gives "(", the line with its name and type, and ")";
    // the outputs follow in the same form after RETURNS.
    QString parameters;
    if (!inputs.isEmpty())
        parameters += QStringLiteral("(\r") + inputs.join(QStringLiteral(",\r")) + QStringLiteral("\r)\r");
    // Without inputs a break is put in first, so that RETURNS does not stand on the line of the
    // procedure name.
    if (!outputs.isEmpty()) {
        if (inputs.isEmpty())
            parameters += u'\r';
        parameters += QStringLiteral("RETURNS (\r") + outputs.join(QStringLiteral(",\r")) + QStringLiteral("\r)\r");
    }
    s.attribute(QStringLiteral("SYSTEM_FLAG"), systemFlag);
    return s.drop(QStringLiteral("PROCEDURE")) + QStringLiteral("CREATE PROCEDURE ") + s.target + u' ' + parameters
           + QStringLiteral("AS\r") + source + QStringView(ScriptLineBreak);
}

// Puts the statement together line by line from a single catalogue row, leaving out the lines for
// which the catalogue has no value. Some of these values also go to the caller as attributes.
QString triggerScript(const TScript &s)
{
    auto q = s.query(QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_INACTIVE, "
                                    "RDB$RELATION_NAME, RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_SOURCE, RDB$SYSTEM_FLAG FROM "
                                    "RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :ObjectName"));
    // Without a row the fields must not be read; field() then yields empty text, and the optional
    // lines drop out.
    const bool found = !q.Eof();
    const auto field = [&](const char *name) { return found ? trimmed(q, name) : QString(); };
    const QString relation = field("RDB$RELATION_NAME");
    QString script = s.drop(QStringLiteral("TRIGGER")) + QStringLiteral("CREATE TRIGGER ") + s.target + u'\r';
    // A database trigger belongs to no table.
    if (!relation.isEmpty())
        script += QStringLiteral("FOR ") + s.quoting.table(relation) + u'\r';
    const bool inactive = field("RDB$TRIGGER_INACTIVE") == QLatin1String("1");
    script += (inactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE")) + u'\r';
    s.attribute(QStringLiteral("STATUS"), inactive ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE"));
    const QString type = field("RDB$TRIGGER_TYPE").isEmpty() ? QString() : TriggerTypeText(field("RDB$TRIGGER_TYPE"));
    if (!type.isEmpty())
        script += type + u'\r';
    const QString sequence = field("RDB$TRIGGER_SEQUENCE");
    if (!sequence.isEmpty())
        script += QStringLiteral("POSITION ") + sequence + u'\r';
    const QString source = field("RDB$TRIGGER_SOURCE");
    if (!source.isEmpty()) {
        // A source that starts with AS, in either letter case, does not get a second one.
        if (!source.toUpper().startsWith(QLatin1String("AS")))
            script += QStringLiteral("AS\r");
        script += source;
    }
    s.attribute(QStringLiteral("TRIGGER_TYPE"), type);
    s.attribute(QStringLiteral("TRIGGER_SEQUENCE"), sequence);
    s.attribute(QStringLiteral("SYSTEM_FLAG"), field("RDB$SYSTEM_FLAG"));
    return script;
}

QString exceptionScript(const TScript &s)
{
    QString script = s.drop(QStringLiteral("EXCEPTION")) + QStringLiteral("CREATE EXCEPTION ") + s.target;
    auto q = s.query(QStringLiteral(
        "SELECT RDB$MESSAGE AS A_TEXT, RDB$SYSTEM_FLAG FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME = :ObjectName"));
    if (q.Eof())
        return script;
    // The message is handed to the caller as it is, without trailing blanks; quotes are doubled
    // for the literal alone, so "Can't post" is written as 'Can''t post'.
    const QString message = TrimRightText(q.Text(0));
    s.attribute(QStringLiteral("MESSAGE"), message);
    s.attribute(QStringLiteral("SYSTEM_FLAG"), trimmed(q, 1));
    return script + QStringLiteral(" '") + QString(message).replace(u'\'', QStringLiteral("''")) + QStringLiteral("';")
           + s.t + QStringView(ScriptLineBreak);
}

QString generatorScript(const TScript &s)
{
    QString script = s.drop(QStringLiteral("GENERATOR")) + QStringLiteral("CREATE GENERATOR ") + s.target + u';' + s.t
                     + QStringView(ScriptLineBreak);
    // GEN_ID with a step of 0 returns the current value without advancing it. RDB$DATABASE has a
    // single row, so the join with the one matching generator gives one row. The name is needed
    // twice: quoted inside GEN_ID and plain as the parameter.
    auto q = s.query(QStringLiteral("SELECT GEN_ID(") + s.source
                     + QStringLiteral(", 0) AS A_TEXT, RDB$SYSTEM_FLAG FROM RDB$DATABASE, RDB$GENERATORS WHERE "
                                      "RDB$GENERATOR_NAME = :ObjectName"));
    if (q.Eof())
        return script;
    const QString value = trimmed(q, 0);
    s.attribute(QStringLiteral("GEN_ID"), value);
    s.attribute(QStringLiteral("SYSTEM_FLAG"), trimmed(q, 1));
    // A new generator starts from the server's default, so the value is carried over: one that
    // stands at 1500 gets SET GENERATOR ... TO 1500.
    return script + QStringLiteral("SET GENERATOR ") + s.target + QStringLiteral(" TO ") + value + u';' + s.t
           + QStringView(ScriptLineBreak);
}

// CREATE ROLE comes first, as the grants need the role to exist. With grants asked for, the role's
// own privileges and then its members follow under one head.
QString roleScript(const TScript &s)
{
    QString script = s.drop(QStringLiteral("ROLE")) + QStringLiteral("CREATE ROLE ") + s.target + u';' + s.t
                     + QStringView(ScriptLineBreak);
    if (!s.on(&TDBObjectScriptOptions::Grants))
        return script;
    script += QStringView(ScriptLineBreak) + s.head(QStringLiteral("Grant object privileges"))
              + ScriptSectionBody([&] { return heldGrants(s, QStringLiteral("13"), s.target); })
              + QStringView(ScriptLineBreak);
    // Membership is stored as privilege "M" on the role's name; user type 8 limits the list to
    // users. Being a body of its own, this query can fail without taking the privileges above with
    // it.
    script += ScriptSectionBody([&] {
        auto q = s.query(QStringLiteral(
            "SELECT PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE, PRV.RDB$USER FROM "
            "RDB$USER_PRIVILEGES PRV WHERE PRV.RDB$RELATION_NAME = :ObjectName AND PRV.RDB$USER_TYPE = 8 AND "
            "PRV.RDB$OBJECT_TYPE = 13 AND PRV.RDB$PRIVILEGE = 'M' ORDER BY PRV.RDB$USER"));
        QString members;
        for (; !q.Eof(); q.Next())
            members += QStringLiteral("GRANT ") + s.target + QStringLiteral(" TO ") + s.quoting.grantee(trimmed(q, 4))
                       + (trimmed(q, 0) == QLatin1String("1") ? QStringLiteral(" WITH ADMIN OPTION") : QString()) + u';'
                       + s.t + QStringView(ScriptLineBreak);
        return members;
    });
    return script;
}

// Lists who may execute the procedure, with views, triggers and procedures among the grantees
// named by their kind. Object type 5 keeps out rows for other objects that share the name.
QString procedureGrants(const TScript &s)
{
    auto q = s.query(QStringLiteral(
        "SELECT PRV.RDB$USER, PRV.RDB$GRANT_OPTION, PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$PRIVILEGE FROM "
        "RDB$USER_PRIVILEGES PRV, RDB$PROCEDURES PRC WHERE PRV.RDB$OBJECT_TYPE = 5 AND PRV.RDB$RELATION_NAME = "
        "PRC.RDB$PROCEDURE_NAME AND PRC.RDB$PROCEDURE_NAME = :ObjectName AND PRV.RDB$PRIVILEGE = 'X' ORDER BY "
        "PRV.RDB$USER_TYPE, PRV.RDB$USER, PRV.RDB$FIELD_NAME, PRV.RDB$GRANT_OPTION"));
    QString text;
    for (; !q.Eof(); q.Next())
        text += QStringLiteral("GRANT EXECUTE ON PROCEDURE ") + s.target + QStringLiteral(" TO ")
                + granteePrefix(trimmed(q, 3)) + s.quoting.grantee(trimmed(q, 0))
                + (trimmed(q, 1) == QLatin1String("1") ? QStringLiteral(" WITH GRANT OPTION") : QString()) + u';' + s.t
                + QStringView(ScriptLineBreak);
    return text;
}

// The grants that follow a view, procedure or trigger.
QString codeGrants(const TScript &s, const QString &type, const QString &script)
{
    if (!s.on(&TDBObjectScriptOptions::Grants))
        return QString();
    QString text;
    // Views, procedures and triggers come from their builders without the terminator, so it is
    // added here to end that statement before the first GRANT.
    if (!script.isEmpty())
        text += s.t + QStringView(ScriptLineBreak);
    text += s.head(QStringLiteral("Grant object privileges"));
    // A procedure has grants in both directions: who may execute it, and what it may do with
    // tables and views itself. Each body is caught separately, so one failing query leaves its
    // marker while the other part is still written.
    if (type == QLatin1String("PROCEDURE")) {
        text += ScriptSectionBody([&] { return procedureGrants(s); }) + QStringView(ScriptLineBreak)
                + ScriptSectionBody(
                    [&] { return heldGrants(s, QStringLiteral("5"), QStringLiteral("PROCEDURE ") + s.target); });
    } else if (type == QLatin1String("TRIGGER")) {
        // A trigger is not something rights can be granted on, so just the privileges it holds are
        // listed.
        text += ScriptSectionBody([&] { return heldGrants(s, QStringLiteral("2"), QStringLiteral("TRIGGER ") + s.target); });
    } else {
        text += ScriptSectionBody([&] { return relationGrants(s); }) + QStringView(ScriptLineBreak)
                + ScriptSectionBody(
                    [&] { return heldGrants(s, QStringLiteral("1"), QStringLiteral("VIEW ") + s.target); });
    }
    return text;
}

// How a name reaches the catalogue: a quoted name as it stands between its
// quotes, any other in capitals, as the server stores it.
QString catalogueName(const QString &name)
{
    // orders becomes ORDERS, while "Orders" in double quotes becomes Orders. From here on names
    // are compared with letter case.
    return IsDoubleQuoted(name) ? UnquoteDouble(name) : name.toUpper();
}

} // namespace

// Expects names as the catalogue stores them. Prepares the TScript that the builders share and
// picks one by object type; a type it does not know gives empty text.
QString ObjectScript(TDBDrv Drv, const QString &ObjectType, const QString &TargetName, const QString &SourceName,
                     const QString &Terminator, TDataSet *Dataset, const TDBObjectScriptOptions *Options,
                     TStrings *Attributes, const QString &ColumnDDL)
{
    QString type = ObjectType.toUpper();
    // The statements write their own semicolon, so a terminator of ";" becomes empty and is not
    // doubled. With "^" they end in ";^". The two empty strings are target and source, filled
    // below because they need the quoting that is set up here.
    TScript s{Drv, Dataset, Options, Attributes, TQuoting(Dataset), TargetName, SourceName, QString(), QString(),
              Terminator == QLatin1String(";") ? QString() : Terminator};
    const QString kind = type == QLatin1String("SEQUENCE") ? QStringLiteral("GENERATOR") : type;
    s.target = s.quoting.object(kind, TargetName);
    s.source = s.quoting.object(kind, SourceName);
    // Changing the type sends the view to tableScript, which reads its columns as those of a
    // table.
    if (type == QLatin1String("VIEW") && s.on(&TDBObjectScriptOptions::ViewAsTable))
        type = QStringLiteral("TABLE");
    if (type == QLatin1String("TABLE"))
        return tableScript(s, ColumnDDL);
    QString script;
    // Views, procedures and triggers fall through to codeGrants at the end. The other builders
    // write their complete script and return at once.
    if (type == QLatin1String("VIEW"))
        script = viewScript(s);
    else if (type == QLatin1String("PROCEDURE"))
        script = procedureScript(s);
    else if (type == QLatin1String("TRIGGER"))
        script = triggerScript(s);
    else if (type == QLatin1String("EXCEPTION"))
        return exceptionScript(s);
    else if (type == QLatin1String("SEQUENCE"))
        return generatorScript(s);
    else if (type == QLatin1String("ROLE"))
        return roleScript(s);
    else
        return QString();
    return script + codeGrants(s, type, script);
}

// Passes one name as both source and target, so constraints and indexes keep their names and no
// data copy is written.
QString GetDBObjectDDL(TDBDrv Drv, const QString &ObjectType, const QString &ObjectName, const QString &Terminator,
                       TDataSet *Dataset, const TDBObjectScriptOptions *Options, TStrings *Attributes,
                       const QString &ColumnDDL)
{
    QString type = ObjectType.toUpper();
    const QString name = catalogueName(ObjectName);
    if (type == QLatin1String("TABLE")) {
        try {
            // The query yields "1" when the name is listed as a view and no row otherwise, which
            // CatalogScalar returns as empty text. A view may have several rows there; the first
            // is enough.
            const bool view = !CatalogScalar(Dataset, QStringLiteral("select 1 from RDB$VIEW_RELATIONS where "
                                                                     "RDB$VIEW_NAME = '")
                                                          + literalBody(name) + u'\'')
                                   .isEmpty();
            if (view) {
                // Views also appear among the relations, so a caller may ask for one as a table.
                // The type is corrected, and the caller learns of it through the TYPE attribute.
                type = QStringLiteral("VIEW");
                if (Attributes)
                    Attributes->SetValue(QStringLiteral("TYPE"), QStringLiteral("VIEW"));
            }
        } catch (const Exception &) {
            // Not known as a view: scripted as the table it was asked for.
        }
    }
    return ObjectScript(Drv, type, name, name, Terminator, Dataset, Options, Attributes, ColumnDDL);
}

} // namespace tabulix::ibfamily
