/*
 * Helpers for writing DDL scripts in several SQL dialects and for reading the catalogue data that
 * goes into them. The text functions take the dialect as an argument and share no state, so they
 * can be called in any order; the password placeholder is the one text read from user settings. A
 * section is a title comment followed by text from a callback, and a failing callback costs that
 * section, not the script. TCatalogQuery wraps a borrowed dataset: its constructor opens the
 * query, the caller steps with Eof and Next, and its destructor closes the dataset.
 */
#include "wzcommon/dialects/wzDialectScript.h"

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/expressions/WZSQLParser.h"

#include <QCoreApplication>
#include <QSettings>

namespace tabulix {

// MariaDB falls under default and yields false, although SQLLiteralBody treats it like MySQL.
bool HasDialectUnit(TDBDrv Drv)
{
    switch (Drv) {
    case ddIB:
    case ddFB:
    case ddPGSQL:
    case ddRedshift:
    case ddORA:
    case ddMSSQL:
    case ddMYSQL: return true;
    default: return false;
    }
}

bool DialectUsesBlockComments(TDBDrv Drv)
{
    return Drv == ddIB || Drv == ddFB;
}

QString ScriptSectionHead(const QString &Title, TDBDrv Drv)
{
    if (DialectUsesBlockComments(Drv))
        return QStringLiteral("/* ") + Title + QStringLiteral(" */") + QStringView(ScriptLineBreak);
    return QStringLiteral("-- ") + Title + QStringView(ScriptLineBreak);
}

// Text the callback had built before throwing is lost, and the marker takes its place. Exceptions
// not derived from Exception pass through to the caller.
QString ScriptSectionBody(const std::function<QString()> &Body)
{
    try {
        return Body();
    } catch (const Exception &) {
        // Ignored: a section that cannot be read is marked in the script, which goes on.
        return QStringView(CannotExtractDDLMarker) + QStringView(ScriptLineBreak);
    }
}

QString ScriptSection(const QString &Title, TDBDrv Drv, const std::function<QString()> &Body)
{
    // The title is made outside the guarded call, so a failure marker still stands under the
    // heading it belongs to.
    return ScriptSectionHead(Title, Drv) + ScriptSectionBody(Body);
}

QString CommentOutStatement(const QString &Statement)
{
    QString text = Statement;
    // Trailing line breaks go first; otherwise a one-line statement that ends in a break would
    // count as multi-line below. The branches add a single break back.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    // A "--" comment ends at the line break, so the second line of a longer statement would run as
    // live SQL. Such text goes into a block comment instead.
    if (text.contains(u'\n') || text.contains(u'\r'))
        return QStringLiteral("/* ") + text + QStringLiteral(" */") + QStringView(ScriptLineBreak);
    return QStringLiteral("-- ") + text + QStringView(ScriptLineBreak);
}

// Gives an empty string when Options is null or drops are not wanted, so the result can be
// appended unconditionally. With both extra options set, PostgreSQL and Redshift get DROP TABLE IF
// EXISTS "t" CASCADE plus the terminator; other dialects ignore those two options. QuotedName is
// inserted as it stands and must already be quoted.
QString ScriptDropStatement(const QString &ObjectType, const QString &QuotedName, const QString &Terminator,
                            const TDBObjectScriptOptions *Options, TDBDrv Drv)
{
    if (!Options || !Options->IncludeDrop)
        return QString();
    const bool pg = Drv == ddPGSQL || Drv == ddRedshift;
    QString statement = QStringLiteral("DROP ") + ObjectType + u' ';
    if (pg && Options->ExistenceClauses)
        statement += QStringLiteral("IF EXISTS ");
    statement += QuotedName;
    if (pg && Options->DropCascade)
        statement += QStringLiteral(" CASCADE");
    statement += Terminator + QStringView(ScriptLineBreak);
    return Options->CommentOutDrop ? CommentOutStatement(statement) : statement;
}

QString ScriptPasswordPlaceholder()
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                             QCoreApplication::applicationName());
    return settings.value(QStringLiteral("Scripts/PasswordPlaceholder"), QStringLiteral("********")).toString();
}

// Returns the literal without its outer quotes, for templates that already have them; SQLLiteral
// adds them. Outside MySQL and MariaDB, only single quotes change: it's becomes it''s.
QString SQLLiteralBody(const QString &Value, TDBDrv Drv)
{
    QString body = Value;
    // MySQL's client drops a carriage return before a line feed and stops
    // at a NUL byte: as in data literals, they go as escapes.
    if (Drv == ddMYSQL || Drv == ddMariaDB) {
        // Backslashes must be doubled before the other escapes are added. Done later, this would
        // also double the backslash of a fresh \n, and the server would read a backslash and an n.
        body.replace(u'\\', QStringLiteral("\\\\"));
        body.replace(u'\r', QStringLiteral("\\r"));
        body.replace(u'\n', QStringLiteral("\\n"));
        body.replace(QChar(0), QStringLiteral("\\0"));
    }
    body.replace(u'\'', QStringLiteral("''"));
    return body;
}

QString SQLLiteral(const QString &Value, TDBDrv Drv)
{
    return u'\'' + SQLLiteralBody(Value, Drv) + u'\'';
}

// Replaces every occurrence of the placeholder. The template must supply the quotes around it,
// since just the escaped body is inserted.
QString FillLiteralPlaceholder(const QString &Template, const QString &Placeholder, const QString &Value, TDBDrv Drv)
{
    QString result = Template;
    return result.replace(Placeholder, SQLLiteralBody(Value, Drv));
}

// Leaves Text unchanged when Piece does not occur.
void ReplaceFirst(QString &Text, const QString &Piece, const QString &With)
{
    const qsizetype at = Text.indexOf(Piece);
    if (at >= 0)
        Text.replace(at, Piece.size(), With);
}

// Parses and reprints the number, so nothing but digits and a sign can reach the SQL text: " 007 "
// gives "7". Empty text, fractions and values beyond 64 bits throw.
QString WholeNumberText(const QString &Value)
{
    const QString text = Value.trimmed();
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok)
        throw EDatabaseError(QStringLiteral("Not a whole number: %1").arg(Value));
    return QString::number(number);
}

// --- names -------------------------------------------------------------------

void SplitDottedName(const QString &Name, TDBDrv Drv, QString &ObjectName, QString &SchemaName, QString &DatabaseName)
{
    // Blanks inside a part belong to its name ("order items"); blanks
    // around the dots do not.
    TSQLTokens tokens;
    SQLTokenize(Name, Drv, 0, false, false, true, 0, 0, 0, tokens);
    // Parts are stored from the right, because the object name is always last while schema and
    // database may be absent. For "db.dbo.order items" the slots receive "order items", "dbo" and
    // "db". The caller must pass empty strings, as a filled slot is skipped; parts beyond the
    // third are dropped.
    QString *slots[] = {&ObjectName, &SchemaName, &DatabaseName};
    auto store = [&slots](const QString &part) {
        for (QString *slot : slots) {
            if (slot->isEmpty()) {
                *slot = part.trimmed();
                return;
            }
        }
    };
    QString part;
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (it->TokenType == stEndOfText)
            continue;
        if (it->TokenString == QLatin1String(".")) {
            store(part);
            part.clear();
            continue;
        }
        // The walk runs backwards, so each token is put in front, along with the blanks that
        // preceded it. This restores the inner spacing, and store trims the outer blanks.
        part = it->BlanksBeforeToken + it->TokenString + part;
    }
    if (!part.isEmpty())
        store(part);
}

bool ScriptTargetIsSource(const QString &SourceObject, const QString &SourceSchema, const QString &TargetObject,
                          const QString &TargetSchema)
{
    return TargetObject.compare(SourceObject, Qt::CaseInsensitive) == 0
           && TargetSchema.compare(SourceSchema, Qt::CaseInsensitive) == 0;
}

QString TrimRightText(const QString &Text)
{
    qsizetype n = Text.size();
    while (n > 0 && Text.at(n - 1).isSpace())
        --n;
    return Text.left(n);
}

// Doubles the quote character inside the name, so a"b becomes "a""b". The same character opens and
// closes, which rules out bracket pairs.
QString EncloseIdentifier(const QString &Name, QChar Quote)
{
    QString inner = Name;
    inner.replace(Quote, QString(2, Quote));
    return Quote + inner + Quote;
}

TDBConstraintAttr ConstraintRecord(const QString &Name, const QString &Kind, const QString &Expression,
                                   const QString &Columns, const QString &RefTable, const QString &RefColumns,
                                   const QString &UpdateRule, const QString &DeleteRule)
{
    TDBConstraintAttr attr;
    attr.ConstraintName = Name;
    attr.ConstraintType = Kind;
    attr.Expression = Expression;
    // Columns passed for a "c" constraint are discarded. The reference table, columns and rules
    // are likewise ignored unless the kind is "f".
    attr.Columns = Kind == QLatin1String("c") ? QString() : Columns;
    attr.Enabled = true;
    if (Kind == QLatin1String("f")) {
        attr.FKRefTable = RefTable;
        attr.FKRefColumns = RefColumns;
        attr.FKModifyAction = UpdateRule;
        attr.FKDeleteAction = DeleteRule;
    }
    return attr;
}

// --- generated names -------------------------------------------------------

QString FoldNameToIdentifier(const QString &Text, TIdentifierCase Case)
{
    const bool lower = Case == TIdentifierCase::Lower;
    QString result;
    result.reserve(Text.size());
    for (QChar c : Text) {
        const bool otherCase = lower ? (c >= u'A' && c <= u'Z') : (c >= u'a' && c <= u'z');
        // Case conversion covers ASCII letters. Other letters survive if they already have the
        // wanted case, so in lower case é stays but É becomes an underscore.
        if (otherCase)
            result += lower ? c.toLower() : c.toUpper();
        else if ((lower ? c.isLower() : c.isUpper()) || (c >= u'0' && c <= u'9') || c == u'_')
            result += c;
        else if (c == u'$')
            result += lower ? u's' : u'S';
        else
            result += u'_';
    }
    return result;
}

QString MakePlainIdentifier(const QString &Text, TDBDrv Drv, TIdentifierCase Case)
{
    const bool lower = Case == TIdentifierCase::Lower;
    const QString folded = lower ? Text.toLower() : Text.toUpper();
    QString name = Text;
    // Text that starts with a digit, is not fully in the target case or is a keyword gets a prefix
    // letter. In lower case "2024 sales" ends as "t2024_sales" and "Orders" as "torders", while
    // "orders" is unchanged.
    if ((!Text.isEmpty() && Text.front() >= u'0' && Text.front() <= u'9') || Text != folded || IsSQLKeyword(Text, Drv))
        name = (lower ? u't' : u'T') + folded;
    for (QChar &c : name) {
        // The dot is allowed, so a qualified name keeps its separators. Non-ASCII letters become
        // underscores here.
        const bool nameChar = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                              || c == u'_' || c == u'#' || c == u'$' || c == u'.';
        if (!nameChar)
            c = u'_';
    }
    return name;
}

// --- catalogue reading -----------------------------------------------------

TCatalogQuery::TCatalogQuery(TDataSet *DataSet, const QString &SQLText, const TParamValues &Params) : m_dataSet(DataSet)
{
    // The SQL text has to be set before the parameters it names, and both before Open. The dataset
    // is not owned and must outlive this object.
    SetDatasetSQLText(SQLText, m_dataSet);
    for (const auto &param : Params)
        SetQueryParamValue(m_dataSet, param.first, param.second, ftUnknown);
    m_dataSet->Open();
}

TCatalogQuery::~TCatalogQuery()
{
    try {
        m_dataSet->Close();
    } catch (...) {
        // Closing a broken cursor must not hide the failure that got us here.
    }
}

bool TCatalogQuery::Eof() const
{
    return m_dataSet->Eof();
}

void TCatalogQuery::Next()
{
    m_dataSet->Next();
}

// Null and empty text both come back empty; IsNull tells them apart.
QString TCatalogQuery::Text(const QString &FieldName) const
{
    const TField *field = m_dataSet->FieldByName(FieldName);
    return field->IsNull() ? QString() : field->AsString();
}

QString TCatalogQuery::Text(int Index) const
{
    const TField *field = m_dataSet->Fields(Index);
    return field->IsNull() ? QString() : field->AsString();
}

bool TCatalogQuery::IsNull(const QString &FieldName) const
{
    return m_dataSet->FieldByName(FieldName)->IsNull();
}

// Default also covers text that is not a whole number or does not fit an int, such as "12.5", not
// just null.
int TCatalogQuery::Integer(const QString &FieldName, int Default) const
{
    const TField *field = m_dataSet->FieldByName(FieldName);
    if (field->IsNull())
        return Default;
    bool ok = false;
    const int value = field->AsString().trimmed().toInt(&ok);
    return ok ? value : Default;
}

QString CatalogScalar(TDataSet *DataSet, const QString &SQLText, const TCatalogQuery::TParamValues &Params)
{
    // The local query closes the dataset on return, after the result string has been built. No row
    // and a null first column both give an empty string.
    TCatalogQuery query(DataSet, SQLText, Params);
    return query.Eof() ? QString() : query.Text(0);
}

} // namespace tabulix
