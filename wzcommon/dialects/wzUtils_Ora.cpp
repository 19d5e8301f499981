/*
 * Writes Oracle names, comments and column definitions as SQL text, and asks the server for the
 * facts this needs. The main path is OraGetColumnDefs: the major version and the presence of a
 * TwzColDefs decide which joins the catalogue query gets, then each row goes to OraColumnTypeText.
 * That function writes the text of one column and, when it is given a TwzColDefs, records the same
 * facts in a new item. The queries run on the dataset the caller passes. Column and role queries
 * that throw give an empty or false result, while the version and user queries have no handler
 * here.
 */
#include "wzcommon/dialects/wzUtils_Ora.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IgnoreErrors.h"
#include "wzcommon/dialects/wzDialectScript.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"

#include <algorithm>

namespace tabulix {

namespace {

// Quote characters inside are doubled, so a name cannot end its identifier.
QString oraQuoted(const QString &name)
{
    return EncloseIdentifier(name, u'"');
}

// Works for one part of a name. A part already in quotes passes unchanged, because OraNeedsQuoting
// answers false for it.
QString quoteIfNeeded(const QString &name)
{
    return OraNeedsQuoting(name) ? oraQuoted(name) : name;
}

} // namespace

// Oracle folds an unquoted name to upper case, so a name is fit to stand bare only if folding
// leaves it as it is. EMP_1 stays bare; Emp, 1EMP and a keyword need quotes.
bool OraNeedsQuoting(const QString &Name)
{
    // This must come first: front() below needs at least one character, and quoting a quoted name
    // again would double its quotes.
    if (Name.isEmpty() || IsQuotedIdentifier(Name, 1))
        return false;
    const QChar first = Name.front();
    if (first >= u'0' && first <= u'9')
        return true;
    if (Name != Name.toUpper() || IsSQLKeyword(Name, ddORA))
        return true;
    // The dot passes as plain, so HR.EMP is not seen as needing quotes as a whole. Letters outside
    // A to Z are not plain and bring quotes.
    for (QChar c : Name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'
                           || c == u'#' || c == u'$' || c == u'.';
        if (!plain)
            return true;
    }
    return false;
}

// With AsSingleName the text is one name and a dot in it separates nothing. Otherwise the first
// dot parts schema from object and each side is judged alone: hr.EMP becomes "hr".EMP, since only
// hr would change when folded.
QString OraQuoteDBObjectName(const QString &Name, bool AsSingleName)
{
    if (Name.isEmpty())
        return QString();
    // The value -1 means no separator, and it switches off both the split and the rewriting of a
    // name quoted as a whole.
    const qsizetype dot = AsSingleName ? -1 : Name.indexOf(u'.');
    if (OraNeedsQuoting(Name)) {
        if (dot < 0)
            return oraQuoted(Name);
        return quoteIfNeeded(Name.left(dot)) + u'.' + quoteIfNeeded(Name.mid(dot + 1));
    }
    // "HR.EMP" quoted as a whole is two names, each in its own quotes.
    if (dot > 0 && IsQuotedIdentifier(Name, 1) && dot >= 2 && Name.at(dot - 1) != u'"' && dot < Name.size() - 2
        && Name.at(dot + 1) != u'"')
        return Name.left(dot) + QStringLiteral("\".\"") + Name.mid(dot + 1);
    return Name;
}

QString OraTableCommentSQL(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                           const QString &Comment, const QString &Terminator)
{
    // A qualified name is used as it comes, so the caller must have quoted it already. Only when
    // it is empty is the name built from its parts: schema HR and table Emp give HR."Emp".
    QString name = QualifiedName;
    if (name.isEmpty()) {
        name = OraQuoteDBObjectName(TableName, true);
        if (!SchemaName.isEmpty())
            name = OraQuoteDBObjectName(SchemaName, true) + u'.' + name;
    }
    return QStringLiteral("COMMENT ON TABLE ") + name + QStringLiteral(" IS ") + SQLLiteral(Comment, ddORA)
           + Terminator;
}

// The view v$version has a banner for several components, such as PL/SQL and the network layer;
// the filter keeps the one of the database itself.
QString OraGetServerVersion(TDataSet *Dataset)
{
    return TrimRightText(CatalogScalar(Dataset, QStringLiteral("select * from v$version where banner like 'Oracle%'")));
}

// Counts on the banner opening with "Oracle Database ", which is 16 characters long. "Oracle
// Database 19c Enterprise Edition Release 19.0" leaves "19c Enterprise...", is cut to "19" and
// gives 19.
int OraGetServerMajorVersion(TDataSet *Dataset)
{
    QString text = OraGetServerVersion(Dataset).mid(16);
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 0)
        text = text.left(dot);
    if (text.size() > 2)
        text = text.left(2);
    // Only the leading digits are converted, because toInt gives 0 for a text such as "9i". A
    // banner of another shape leaves no digits and also ends as 0, which OraGetColumnDefs treats
    // like a server before 11.
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return text.left(digits).toInt();
}

// USER names the session's user, also after ALTER SESSION has set another current schema.
// OraGetColumnDefs falls back on it when no schema is given.
QString OraGetCurrentUser(TDataSet *Dataset)
{
    return CatalogScalar(Dataset, QStringLiteral("select user from dual"));
}

// The row itself is the answer, its value is not read. The view user_role_privs lists roles
// granted to the user directly, so a DBA role held through another role does not count.
bool OraUserIsDBA(TDataSet *Dataset)
{
    try {
        TCatalogQuery q(Dataset, QStringLiteral("SELECT 1 FROM user_role_privs WHERE granted_role = 'DBA'"));
        return !q.Eof();
    } catch (const Exception &) {
        // Ignored: a user whose roles cannot be read is taken as no DBA; the ALL views serve him.
        return false;
    }
}

// Returns what follows the column name in a definition, such as VARCHAR2(30) NOT NULL; the name
// itself only goes to the item. An empty text means that the clause is absent. With ClausesOnly
// neither the type nor its size is written, and the item gets no size or scale from here.
QString OraColumnTypeText(const QString &Name, const QString &TypeName, const QString &DefaultValue,
                          const QString &Computed, const QString &CharLength, const QString &DataLength,
                          const QString &Scale, const QString &Precision, bool NotNull, const QString &Comment,
                          const QString &Collation, const QString &IdentityType, const QString &IdentityParams,
                          TwzColDefs *ColDefs, bool ClausesOnly)
{
    // Without a ColDefs the item stays null, hence the test before the setters below. The computed
    // expression is handed over right here and is not set again later.
    TwzColDef *item = nullptr;
    if (ColDefs)
        item = ColDefs->AddItem(Name, ftUnknown, false, -1, -1, QString(), QString(), Computed, QString(), QString(),
                                QString(), QString(), false, false, QString(), QString());
    QString text;
    if (!ClausesOnly) {
        text = TypeName;
        // The catalogue gives a CHAR_LENGTH of 0 for types that hold no characters, so "0" counts
        // as not given. Otherwise a DATE would come out as DATE(0).
        auto isSet = [](const QString &v) { return !v.isEmpty() && v != QLatin1String("0"); };
        // The catalogue names intervals and timestamps with their precisions
        // inside (INTERVAL DAY(2) TO SECOND(6)): nothing more goes after them.
        const bool sizedName = TypeName.contains(u'(');
        if (sizedName) {
        } else if (TypeName != QLatin1String("NUMBER") && isSet(CharLength)) {
            // CHAR_LENGTH counts characters and FIELD_LENGTH bytes: an NVARCHAR2(30) stored in two
            // bytes per character has 30 in the first and 60 in the second.
            text += u'(' + CharLength + u')';
            if (item)
                item->SetSize(CharLength.toInt());
        } else if (TypeName == QLatin1String("RAW") && !DataLength.isEmpty()) {
            // RAW has no character length, so its size is the length in bytes.
            text += u'(' + DataLength + u')';
            if (item)
                item->SetSize(DataLength.toInt());
        } else {
            // A NUMBER without precision and scale keeps any value, fractions
            // included, and is written bare; one with a scale and no precision
            // (NUMBER(*, s), INTEGER) has the server's 38 digits.
            const QString precision = TypeName == QLatin1String("NUMBER") && Precision.isEmpty() && !Scale.isEmpty()
                                          ? QStringLiteral("38")
                                          : Precision;
            // An INTEGER arrives with no precision and scale 0. It is written NUMBER(38), as isSet
            // drops the zero scale from the text, while the item still gets scale 0.
            if (isSet(precision)) {
                text += u'(' + precision;
                if (item)
                    item->SetSize(precision.toInt());
                if (isSet(Scale))
                    text += QStringLiteral(", ") + Scale;
                // The definition keeps the scale 0 of a whole number, so that
                // other dialects give it an exact type and not a float. A
                // negative scale rounds to tens, hundreds...: a whole number
                // of that many more digits. A scale above the precision holds
                // fractions of as many digits as the scale.
                bool known = false;
                // An empty scale leaves known false. FLOAT(126) is such a case: it has a precision
                // but no scale, so the item's scale is not touched.
                const int scale = Scale.trimmed().toInt(&known);
                if (item && known && TypeName == QLatin1String("NUMBER")) {
                    const int digits = precision.toInt();
                    if (scale < 0) {
                        // NUMBER(5, -2) holds values up to 9999900, which is seven digits: 5 -
                        // (-2) = 7.
                        item->SetSize(digits - scale);
                        item->SetScale(0);
                    } else {
                        // NUMBER(2, 5) holds at most 0.00099, so five digits are needed after the
                        // point and the size becomes 5.
                        item->SetSize(std::max(digits, scale));
                        item->SetScale(scale);
                    }
                } else if (item && known && scale > 0) {
                    item->SetScale(scale);
                }
                text += u')';
            }
        }
    }
    // USING_NLS_COMP is the server's usual default collation, so it is left out of the text and of
    // the item.
    if (!Collation.isEmpty() && Collation != QLatin1String("USING_NLS_COMP")) {
        text += QStringLiteral(" COLLATE ") + Collation;
        if (item)
            item->SetCollation(Collation);
    }
    if (!Computed.isEmpty())
        text += QStringLiteral(" GENERATED ALWAYS AS ") + EncloseInBrackets(Computed, u'(');
    // Oracle wants DEFAULT and the identity clause ahead of inline constraints, which is why NOT
    // NULL is added after them.
    if (!DefaultValue.isEmpty()) {
        text += QStringLiteral(" DEFAULT ") + DefaultValue;
        if (item)
            item->SetDefaultValue(DefaultValue);
    }
    if (!IdentityType.isEmpty()) {
        text += QStringLiteral(" GENERATED ") + IdentityType + QStringLiteral(" AS IDENTITY");
        if (item)
            item->SetIdentityType(IdentityType);
        // Brackets appear only around a clause that is not empty. The item keeps the parameters in
        // the form they were passed, not as SQL.
        if (!IdentityParams.isEmpty()) {
            const QString clause = SequenceOptionsToSQL(IdentityParams, ddORA);
            if (!clause.isEmpty())
                text += QStringLiteral(" (") + clause + u')';
            if (item)
                item->SetIdentityParams(IdentityParams);
        }
    }
    if (NotNull) {
        text += QStringLiteral(" NOT NULL");
        if (item)
            item->SetRequired(true);
    }
    // Done for ClausesOnly too. The type name goes in without the size added above, and the
    // comment goes only into the item, as Oracle sets column comments by a statement of their own.
    if (item) {
        item->SetSQLType(TypeName);
        item->SetDataType(FieldTypeFromSQLType(TypeName, ddORA));
        item->SetComment(Comment);
    }
    // With ClausesOnly the text begins with the blank before its first clause.
    return text.trimmed();
}

// Gives one line per column, indented by two blanks, or an empty text when there are no columns or
// the read fails. TableName and SchemaName may come quoted; an empty schema means that of the
// session's user.
QString OraGetColumnDefs(TDataSet *Dataset, const QString &TableName, const QString &SchemaName, TwzColDefs *ColDefs)
{
    // Read ahead of the try block, so an exception from here reaches the caller.
    const int version = OraGetServerMajorVersion(Dataset);
    // The "null as ..." columns are placeholders: they keep the names readable on any server, and
    // the steps below swap them for real ones. The searched texts must match this literal to the
    // letter, blanks included.
    QString sql = QStringLiteral(
        "SELECT c.column_id as FIELD_POSITION, c.column_name as FIELD_NAME, c.data_type as TYPE_NAME, c.CHAR_LENGTH "
        "as CHAR_LENGTH, c.data_length as FIELD_LENGTH, c.DATA_PRECISION as FIELD_PRECISION, c.DATA_SCALE as "
        "FIELD_SCALE, c.nullable as IS_NULLABLE, c.data_default as DEFAULT_SOURCE, null as FIELD_DESCR, null as "
        "COLLATION, null as IDENTITY_COLUMN, null as DEFAULT_ON_NULL, null as IDENTITY_TYPE, null as VIRTUAL_COLUMN "
        "FROM sys.all_tab_columns c %ADD%WHERE c.table_name = :TableName");
    const QString table = UnquoteDouble(TableName);
    QString schema = SchemaName;
    if (schema.isEmpty())
        schema = OraGetCurrentUser(Dataset);
    if (!schema.isEmpty())
        sql += QStringLiteral(" and c.OWNER = ") + SQLLiteral(UnquoteDouble(schema), ddORA);
    else
        sql.replace(QStringLiteral("sys.all_tab_columns"), QStringLiteral("sys.user_tab_columns"), Qt::CaseInsensitive);
    sql += QStringLiteral(" ORDER BY 1");

    QString joins;
    // The flag for virtual columns is in all_tab_cols, not in all_tab_columns. The test for 'YES'
    // stands in the ON clause so that ordinary columns stay in the result with a null flag; in
    // WHERE it would remove them.
    if (version >= 11) {
        ReplaceFirst(sql, QStringLiteral("null as VIRTUAL_COLUMN"), QStringLiteral("hc.VIRTUAL_COLUMN"));
        joins += QStringLiteral("LEFT JOIN sys.all_tab_cols hc on c.column_name = hc.column_name and c.table_name = "
                                "hc.table_name and c.owner = hc.owner and hc.VIRTUAL_COLUMN = 'YES' ");
    }
    if (version >= 12) {
        ReplaceFirst(sql, QStringLiteral("null as COLLATION"), QStringLiteral("c.COLLATION"));
        ReplaceFirst(sql, QStringLiteral("null as IDENTITY_COLUMN"), QStringLiteral("c.IDENTITY_COLUMN"));
        ReplaceFirst(sql, QStringLiteral("null as DEFAULT_ON_NULL"), QStringLiteral("c.DEFAULT_ON_NULL"));
        // One placeholder grows into eight columns, which are read only for rows whose
        // IDENTITY_COLUMN is YES. LAST_NUMBER serves as the start, so a recreated column goes on
        // beyond the numbers already handed out.
        ReplaceFirst(sql, QStringLiteral("null as IDENTITY_TYPE"),
                     QStringLiteral("ic.GENERATION_TYPE as IDENTITY_TYPE, ids.MIN_VALUE AS IDENTITY_MIN, "
                                    "ids.MAX_VALUE AS IDENTITY_MAX, ids.INCREMENT_BY AS IDENTITY_INC, ids.CYCLE_FLAG "
                                    "AS IDENTITY_CYCLE, ids.ORDER_FLAG AS IDENTITY_ORDER, ids.CACHE_SIZE AS "
                                    "IDENTITY_CACHE_SIZE, ids.LAST_NUMBER AS IDENTITY_START"));
        joins += QStringLiteral("LEFT JOIN sys.all_tab_identity_cols ic on c.column_name = ic.column_name and "
                                "c.table_name = ic.table_name and c.owner = ic.owner LEFT JOIN sys.all_sequences ids "
                                "on ids.sequence_owner = ic.owner and ids.sequence_name = ic.sequence_name ");
    }
    // The column comments go only into the definitions, never into the returned text, so the join
    // is spared when no ColDefs is given.
    if (ColDefs) {
        ReplaceFirst(sql, QStringLiteral("null as FIELD_DESCR"), QStringLiteral("cc.comments as FIELD_DESCR"));
        joins += QStringLiteral("LEFT JOIN sys.all_col_comments cc on c.column_name = cc.column_name and "
                                "c.table_name = cc.table_name and c.owner = cc.owner ");
    }
    sql.replace(QStringLiteral("%ADD%"), joins);

    try {
        auto q = std::make_unique<TCatalogQuery>(Dataset, sql,
                                                 TCatalogQuery::TParamValues{{QStringLiteral("TableName"), table}});
        // The name is first looked up as spelled, then in upper case: emp finds nothing and is
        // tried again as EMP. Since the name is a bound parameter, the SQL stays the same.
        if (q->Eof() && table != table.toUpper()) {
            q.reset();
            q = std::make_unique<TCatalogQuery>(Dataset, sql,
                                                TCatalogQuery::TParamValues{
                                                    {QStringLiteral("TableName"), table.toUpper()}});
        }
        QStringList lines;
        for (; !q->Eof(); q->Next()) {
            const QString name = OraQuoteDBObjectName(q->Text(QStringLiteral("FIELD_NAME")).trimmed(), true);
            QString defaultValue = q->Text(QStringLiteral("DEFAULT_SOURCE")).trimmed();
            QString computed;
            // For a virtual column the catalogue keeps the expression where other columns have
            // their default.
            if (q->Text(QStringLiteral("VIRTUAL_COLUMN")).trimmed().toUpper() == QLatin1String("YES")) {
                computed = defaultValue;
                defaultValue.clear();
            }
            QString identityType, identityParams;
            if (q->Text(QStringLiteral("IDENTITY_COLUMN")).trimmed().toUpper() == QLatin1String("YES")) {
                identityType = q->Text(QStringLiteral("IDENTITY_TYPE")).trimmed().toUpper();
                if (identityType == QLatin1String("BY DEFAULT")
                    && q->Text(QStringLiteral("DEFAULT_ON_NULL")).trimmed().toUpper() == QLatin1String("YES"))
                    identityType = QStringLiteral("BY DEFAULT ON NULL");
                // The stored default of an identity column is the nextval call on its hidden
                // sequence. Written as DEFAULT, it would clash with the identity clause.
                defaultValue.clear();
                auto t = [&q](const char *f) { return q->Text(QString::fromLatin1(f)).trimmed(); };
                identityParams = SequenceOptionsToText(t("IDENTITY_MIN"), t("IDENTITY_MAX"), t("IDENTITY_INC"),
                                                       t("IDENTITY_START"), QString(), t("IDENTITY_CACHE_SIZE"),
                                                       t("IDENTITY_ORDER").toUpper(), t("IDENTITY_CYCLE").toUpper(),
                                                       QStringLiteral(" = "), false);
            }
            // Any value other than Y in IS_NULLABLE makes the column NOT NULL.
            const QString text = OraColumnTypeText(
                name, q->Text(QStringLiteral("TYPE_NAME")).trimmed(), defaultValue, computed,
                q->Text(QStringLiteral("CHAR_LENGTH")).trimmed(), q->Text(QStringLiteral("FIELD_LENGTH")).trimmed(),
                q->Text(QStringLiteral("FIELD_SCALE")).trimmed(), q->Text(QStringLiteral("FIELD_PRECISION")).trimmed(),
                q->Text(QStringLiteral("IS_NULLABLE")).trimmed().toUpper() != QLatin1String("Y"),
                TrimRightText(q->Text(QStringLiteral("FIELD_DESCR"))), q->Text(QStringLiteral("COLLATION")).trimmed(),
                identityType, identityParams, ColDefs, false);
            lines << QStringLiteral("  ") + name + u' ' + text;
        }
        // Commas stand between lines only, and the last line ends with a bare line break.
        return lines.isEmpty() ? QString() : lines.join(QStringLiteral(",\r\n")) + QStringLiteral("\r\n");
    } catch (const Exception &) {
        // Ignored: columns that cannot be read give none; the caller marks the script.
        ignoreErrors<AnyError>("closing a catalogue cursor whose read already failed", [&] { Dataset->Close(); });
        // The lines collected before a failure are lost, but ColDefs keeps the items that were
        // already added.
        return QString();
    }
}

} // namespace tabulix
