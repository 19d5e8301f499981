/*
 * Prepares the Oracle text that scripts are put together from: split and quoted names, the
 * server's own definition of an object, DROP and job blocks, and the parallel clause. Reading a
 * definition is a chain that starts at OraGetMetadataDDL: it asks for the large object, then for
 * the same text through to_char, and passes a text that is too long to OraGetDDLThroughPackage,
 * which reads it in pieces. Failed reads there and in OraGetTableComment end as an empty string,
 * while OraExecuteSQL and OraParallelClause let their errors reach the caller. No state is kept
 * between calls.
 */
#include "wzcommon/dialects/wzOraDDL.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlDataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/dataaccess/WZTblUtils.h"
#include "wzcommon/dialects/wzUtils_Ora.h"
#include "wzcommon/foundation/WZStrUtils.h"

namespace tabulix {

namespace {

// Looked for in the text of an error, and also handed on as the error text when to_char came back
// empty without raising.
const QString kTooLongForOneFetch = QStringLiteral("ORA-22835");
// The piece a long DDL text is read in; a VARCHAR2 result of SQL holds it.
constexpr int kDDLPieceLength = 2000;

// A split part as Oracle reads it: unquoted parts fold to upper case.
QString foldPart(const QString &part, bool unquote)
{
    if (!IsQuotedIdentifier(part, 1))
        return part.toUpper();
    // With unquote off the quotes stay as the mark that the case must be kept: "Emp" stays "Emp",
    // while emp becomes EMP.
    if (!unquote)
        return part;
    // A quote inside a quoted name is written twice.
    return UnquoteDouble(part).replace(QStringLiteral("\"\""), QStringLiteral("\""));
}

// The arguments of DBMS_METADATA.GET_DDL: 'type', 'name', 'owner' or NULL.
QString metadataArguments(const QString &type, const QString &name, const QString &owner)
{
    return SQLLiteral(type, ddORA) + QStringLiteral(", ") + SQLLiteral(name, ddORA) + QStringLiteral(", ")
           + (owner.isEmpty() ? QStringLiteral("NULL") : SQLLiteral(owner, ddORA));
}

QString fieldText(TDataSet *dataset, const QString &name)
{
    const TField *field = dataset->FieldByName(name);
    return field->IsNull() ? QString() : field->AsString();
}

} // namespace

void OraExecuteSQL(TDataSet *Dataset, const QString &SQL)
{
    // The cast gives null for a null Dataset as well as for one of another class; testing Dataset
    // too makes the second condition hold for the other class alone.
    const auto *sql = qobject_cast<const TCustomSQLDataSet *>(Dataset);
    if (GetDatasetEngine(Dataset) == grwBDE || (Dataset && !sql))
        throw ENotSupported(QStringLiteral("Statements cannot be run on a table of the alias table: it has no SQL "
                                           "database behind it."));
    if (!sql || !sql->Connection())
        throw EDatabaseError(QStringLiteral("The dataset has no database connection"));
    sql->Connection()->ExecSQL(SQL);
}

void OraSplitObjectName(const QString &Name, const QString &DefaultSchema, bool Unquote, QString &ObjectName,
                        QString &SchemaName)
{
    // Name and DefaultSchema are still read after this, so neither may be the same variable as one
    // of the outputs.
    ObjectName.clear();
    SchemaName.clear();
    const qsizetype dot = Name.indexOf(u'.');
    if (dot <= 0) {
        ObjectName = Name;
        SchemaName = DefaultSchema;
    } else if (!DefaultSchema.isEmpty() && Name.startsWith(DefaultSchema + u'.')) {
        // The dot must follow: "HRX.EMP" does not lie in the schema HR.
        SchemaName = DefaultSchema;
        // With the default HR, HR.EMP is cut after three characters and leaves EMP. The comparison
        // minds case, so hr.EMP takes the general split below.
        ObjectName = Name.mid(DefaultSchema.size() + 1);
    } else {
        QString database;
        SplitDottedName(Name, ddORA, ObjectName, SchemaName, database);
    }
    // The default schema is folded like a written one: hr comes out as HR, and a quoted default
    // loses its quotes with Unquote.
    ObjectName = foldPart(ObjectName, Unquote);
    SchemaName = foldPart(SchemaName, Unquote);
}

QString OraQualifiedName(const QString &SchemaName, const QString &Name)
{
    const QString name = OraQuoteDBObjectName(Name, true);
    if (SchemaName.isEmpty())
        return name;
    return OraQuoteDBObjectName(SchemaName, true) + u'.' + name;
}

QString OraGetTableComment(const QString &QualifiedName, const QString &TableName, const QString &SchemaName,
                           TDataSet *Dataset)
{
    QString table = TableName;
    QString schema = SchemaName;
    // A qualified name overrides both TableName and SchemaName; if it has no schema, the comment
    // is read for the current user.
    if (!QualifiedName.isEmpty())
        OraSplitObjectName(QualifiedName, QString(), true, table, schema);
    QString sql = QStringLiteral("SELECT comments FROM sys.all_tab_comments WHERE comments is not null and "
                                 "table_type = 'TABLE' and table_name = ")
                  + SQLLiteral(table, ddORA) + u' ';
    if (schema.isEmpty())
        sql += QStringLiteral("AND owner = USER");
    else
        sql += QStringLiteral("AND owner = upper(") + SQLLiteral(schema, ddORA) + u')';
    try {
        return CatalogScalar(Dataset, sql).trimmed();
    } catch (const Exception &) {
        // Ignored: a comment that cannot be read is left out of the script.
        return QString();
    }
}

QString OraGetMetadataDDL(const QString &ObjectType, const QString &ObjectName, const QString &Owner,
                          TDataSet *Dataset)
{
    QString type = ObjectType.toUpper();
    // DBMS_METADATA keeps scheduler jobs under the type PROCOBJ.
    if (type == QLatin1String("JOB"))
        type = QStringLiteral("PROCOBJ");
    // The owner is folded but ObjectName goes into the call as given, so it must already be
    // spelled as in the catalogue.
    const QString owner = Owner.toUpper();
    const QString call = QStringLiteral("DBMS_METADATA.GET_DDL(") + metadataArguments(type, ObjectName, owner) + u')';
    try {
        return CatalogScalar(Dataset, QStringLiteral("select ") + call + QStringLiteral(" from dual")).trimmed();
    } catch (const Exception &) {
        // Some clients cannot fetch the large object; ask for text instead.
    }
    QString result;
    try {
        result = CatalogScalar(Dataset, QStringLiteral("select to_char(") + call + QStringLiteral(") from dual"))
                     .trimmed();
    } catch (const Exception &e) {
        // to_char fails with ORA-22835 when the text exceeds a VARCHAR2. The callee looks for that
        // code and returns an empty string for other errors.
        return OraGetDDLThroughPackage(e.message(), type, ObjectName, owner, Dataset);
    }
    // An empty text of a table: the text was longer than the conversion takes.
    if (result.isEmpty() && type == QLatin1String("TABLE"))
        return OraGetDDLThroughPackage(kTooLongForOneFetch, type, ObjectName, owner, Dataset);
    return result;
}

QString OraGetDDLThroughPackage(const QString &ErrorText, const QString &ObjectType, const QString &ObjectName,
                                const QString &Owner, TDataSet *Dataset)
{
    if (!ErrorText.contains(kTooLongForOneFetch))
        return QString();
    // The pieces are read from dual, so nothing is created on the server and
    // no right beyond reading the metadata is needed.
    const QString call =
        QStringLiteral("DBMS_METADATA.GET_DDL(") + metadataArguments(ObjectType, ObjectName, Owner) + u')';
    try {
        const QString lengthText = CatalogScalar(
            Dataset, QStringLiteral("select DBMS_LOB.GETLENGTH(") + call + QStringLiteral(") from dual"));
        bool ok = false;
        const qlonglong length = lengthText.trimmed().toLongLong(&ok);
        if (!ok || length <= 0)
            return QString();
        QString text;
        // DBMS_LOB counts from 1 and takes the amount before the offset: a length of 4500 is read
        // at 1, 2001 and 4001. The pieces are joined untrimmed, since trimming them here would
        // lose blanks at a seam.
        for (qlonglong offset = 1; offset <= length; offset += kDDLPieceLength) {
            text += CatalogScalar(Dataset, QStringLiteral("select DBMS_LOB.SUBSTR(") + call + QStringLiteral(", ")
                                               + QString::number(kDDLPieceLength) + QStringLiteral(", ")
                                               + QString::number(offset) + QStringLiteral(") from dual"));
        }
        return text.trimmed();
    } catch (const Exception &) {
        // Ignored: no definition read in pieces; the caller marks the script.
        return QString();
    }
}

QString OraDropStatement(const QString &ObjectName, const QString &ObjectType, const TDBObjectScriptOptions *Options,
                         const QString &Terminator)
{
    if (!Options || !Options->IncludeDrop)
        return QString();
    // A scheduler job is removed by a PL/SQL block, so its text is made and commented out here;
    // for the other types ScriptDropStatement receives Options itself.
    if (ObjectType != QLatin1String("SCHEDULER JOB"))
        return ScriptDropStatement(ObjectType, ObjectName, Terminator, Options, ddORA);
    const QString statement = OraDropSchedulerJobSQL(ObjectName, Terminator) + QStringView(ScriptLineBreak);
    return Options->CommentOutDrop ? CommentOutStatement(statement) : statement;
}

QString OraDropSchedulerJobSQL(const QString &JobName, const QString &Terminator)
{
    QString text = QStringLiteral("BEGIN\r\ndbms_scheduler.drop_job(job_name => ") + SQLLiteral(JobName, ddORA)
                   + QStringLiteral(");\r\nEND;");
    // The block's own ";" already ends it for a terminator of ";".
    if (Terminator != QLatin1String(";"))
        text += Terminator;
    return text;
}

QString OraJobSubmitSQL(const QString &What, const QString &NextDate, const QString &Interval)
{
    // :job stays a bind variable that receives the new job's number. The date mask must match the
    // one dbmsJobScript reads next_date with, or day and month could change places.
    return QStringLiteral("begin\r\n  sys.dbms_job.submit(\r\n    job => :job,\r\n    what => ")
           + SQLLiteral(What.trimmed(), ddORA) + QStringLiteral(",\r\n    next_date => to_date(")
           + SQLLiteral(NextDate.trimmed(), ddORA) + QStringLiteral(", 'dd-mm-yyyy hh24:mi:ss'),\r\n    interval => ")
           + SQLLiteral(Interval.trimmed(), ddORA) + QStringLiteral("\r\n  );\r\n  commit;\r\nend;");
}

void OraJobAttributes(TStrings *Attributes, TDataSet *Dataset)
{
    if (!Attributes)
        return;
    const struct {
        const char *line, *field;
    } items[] = {{"WHAT", "what"},           {"NEXT_DATE", "next_date"}, {"INTERVAL", "interval"},
                 {"LAST_DATE", "LAST_DATE"}, {"FAILURES", "FAILURES"}};
    for (const auto &item : items)
        Attributes->Add(QLatin1String(item.line) + u'=' + fieldText(Dataset, QLatin1String(item.field)));
    const QString broken = fieldText(Dataset, QStringLiteral("BROKEN")).trimmed();
    if (broken == QLatin1String("YES") || broken == QLatin1String("Y"))
        Attributes->Add(QStringLiteral("STATUS=BROKEN"));
}

void OraSchedulerJobAttributes(TStrings *Attributes, TDataSet *Dataset)
{
    if (!Attributes)
        return;
    static const char *const fields[] = {
        "JOB_SUBNAME",   "JOB_STYLE",     "JOB_CREATOR",     "JOB_TYPE",          "JOB_ACTION",    "SCHEDULE_TYPE",
        "START_DATE",    "END_DATE",      "REPEAT_INTERVAL", "JOB_CLASS",         "ENABLED",       "STATE",
        "JOB_PRIORITY",  "RUN_COUNT",     "FAILURE_COUNT",   "LAST_START_DATE",   "LAST_RUN_DURATION",
        "NEXT_RUN_DATE", "LOGGING_LEVEL", "SYSTEM",          "COMMENTS"};
    for (const char *field : fields) {
        const QString name = QLatin1String(field);
        Attributes->Add(name + u'=' + fieldText(Dataset, name));
    }
}

QString OraParallelClause(const QString &Degree, const QString &Instances)
{
    if (Degree.isEmpty())
        return QString();
    // StrToInt raises for a text such as DEFAULT, so callers must expect a failure here. Degree 4
    // with 2 instances gives PARALLEL (DEGREE 4 INSTANCES 2); 0 and 1 give NOPARALLEL.
    if (StrToInt(Degree) <= 1)
        return QStringLiteral("NOPARALLEL");
    QString clause = QStringLiteral("PARALLEL (DEGREE ") + Degree;
    if (!Instances.isEmpty())
        clause += QStringLiteral(" INSTANCES ") + Instances;
    return clause + u')';
}

} // namespace tabulix
