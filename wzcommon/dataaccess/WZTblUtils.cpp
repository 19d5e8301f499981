/*
 * Adapts dataset work to the differences between databases and access engines. The database kind
 * decides how SQL is tokenized and how literals and library names are written, while the engine
 * decides how parameters are reached. ApplySQLParams joins the two: it tokenizes the statement,
 * builds a record for each parameter from the query's present value, the given values and a
 * handler, and writes the outcome back. The functions keep no state between calls; what lasts is
 * in the dataset or in the caller's objects. Queries on a wrong kind of dataset mostly answer with
 * an empty or unknown result, while the functions that change a statement or its parameters throw.
 */
#include "wzcommon/dataaccess/WZTblUtils.h"

#include "platform/data/DbError.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StringList.h"
#include "wzcommon/expressions/WZSQLParser.h"
#include "wzcommon/foundation/WZStrUtils.h"
#include "wzcommon/foundation/wzColDefs.h"
#include "wzcommon/foundation/wzFileUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTextStream>

namespace tabulix {

namespace {

const TCustomSQLDataSet *sqlDataSet(const TDataSet *ds)
{
    return qobject_cast<const TCustomSQLDataSet *>(ds);
}

QString two(int n)
{
    // Pads to two digits but cuts nothing: 7 gives "07".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// --- dataset identity -------------------------------------------------------

TDbEngine GetDatasetEngine(const TDataSet *DataSet)
{
    // The engine is a property of the connection, not guessed from a class.
    const TCustomSQLDataSet *sql = sqlDataSet(DataSet);
    // The cast gives null for a null dataset as well as for one of another class, so both count as
    // unknown.
    return sql ? sql->DbEngine() : grwUnknown;
}

QString GetDatasetSQLText(const TDataSet *DataSet)
{
    if (const auto *q = qobject_cast<const TSQLQuery *>(DataSet))
        return q->SQL();
    if (const auto *t = qobject_cast<const TSQLTable *>(DataSet))
        return t->TableName();
    return QString();
}

bool IsTableDataset(const TDataSet *DataSet)
{
    return qobject_cast<const TSQLTable *>(DataSet) != nullptr;
}

// Finds a parameter by its exact name, case included, and only on the ADO engine; in other cases
// the answer is null. The result points into the query's own list and must not outlive it.
TParam *FindADOParameter(TDataSet *DataSet, const QString &Name)
{
    auto *q = qobject_cast<TSQLQuery *>(DataSet);
    if (!q || q->DbEngine() != grwADO)
        return nullptr;
    for (int i = 0; i < q->Params().Count(); ++i) {
        TParam *p = q->Params().Items(i);
        if (p->Name() == Name)
            return p;
    }
    return nullptr;
}

bool SQLReturnsRows(const QString &SQLText, TDBDrv DBDrv)
{
    // Data-changing statements count too when they hand rows back through a returning clause, so
    // the command type is asked and not just the first word.
    switch (GetSQLCommandType(SQLText, DBDrv)) {
    case sqlDmlInsertReturning:
    case sqlDmlUpdateReturning:
    case sqlDmlMergeReturning:
    case sqlDmlDeleteReturning:
    case sqlDmlSelect:
        return true;
    default:
        return false;
    }
}

// --- literals and statuses --------------------------------------------------

QString DateTimeToSQLLiteral(TFieldType FieldType, TDBDrv DBDrv, TDateTime Value)
{
    int y = 0, m = 0, d = 0, h = 0, n = 0, s = 0, ms = 0;
    DecodeDateTime(Value, y, m, d, h, n, s, ms);
    // Four-digit years: "99-01-01" reads as 1999.
    const QString year = QString::number(y).rightJustified(4, u'0'), month = two(m), day = two(d);
    const QString hour = two(h), minute = two(n), second = two(s);
    // Decides in most branches whether a time is written at all. A value at midnight, or with
    // nothing but milliseconds, is treated as a plain date.
    const bool hasTime = h != 0 || n != 0 || s != 0;
    const QString time = hour + QLatin1Char(':') + minute + QLatin1Char(':') + second;
    const QString quote = QStringLiteral("'");

    switch (DBDrv) {
    case ddBdeStd:
    case ddSQL:
        if (FieldType == ftDate)
            return quote + month + QLatin1Char('/') + day + QLatin1Char('/') + year + quote;
        if (FieldType == ftTime)
            return quote + time + quote;
        // Here the field type decides and not the value, so a timestamp at midnight keeps its
        // 00:00:00. The month comes first: 5 March is written 03/05.
        return quote + month + QLatin1Char('/') + day + QLatin1Char('/') + year + QLatin1Char(' ') + time + quote;
    case ddDBASE:
    case ddACCESS: {
        QString r = QLatin1Char('#') + year + QLatin1Char('-') + month + QLatin1Char('-') + day;
        if (hasTime)
            r += QLatin1Char(' ') + hour + QLatin1Char('.') + minute + QLatin1Char('.') + second;
        return r + QLatin1Char('#');
    }
    case ddIB:
    case ddFB: {
        const bool stamp = FieldType == ftDateTime || FieldType == ftTimeStamp;
        // Any other field type has no date form here and gets an empty literal.
        if (FieldType != ftDate && FieldType != ftTime && !stamp)
            return QStringLiteral("''");
        QString r = quote;
        if (FieldType == ftDate || stamp)
            r += year + QLatin1Char('-') + month + QLatin1Char('-') + day;
        // A time column takes midnight only written out: '' is no time.
        if (FieldType == ftTime || (stamp && hasTime))
            r += (stamp ? QStringLiteral(" ") : QString()) + time;
        return r + quote;
    }
    case ddPGSQL:
    case ddRedshift: {
        // The value picks the function and, below, the matching pattern. Both parts must agree,
        // since the pattern has to describe exactly the text that was written.
        QString r = hasTime ? QStringLiteral("to_timestamp") : QStringLiteral("to_date");
        r += QStringLiteral("('") + day + QLatin1Char('/') + month + QLatin1Char('/') + year;
        if (hasTime)
            r += QLatin1Char(' ') + time;
        r += QStringLiteral("', 'dd/mm/yyyy");
        if (hasTime)
            r += QStringLiteral(" hh24:mi:ss");
        return r + QStringLiteral("')");
    }
    case ddORA: {
        QString r = QStringLiteral("to_date('") + day + QLatin1Char('/') + month + QLatin1Char('/') + year;
        if (hasTime)
            r += QLatin1Char(' ') + time;
        r += QStringLiteral("', 'DD/MM/RRRR");
        if (hasTime)
            r += QStringLiteral(" HH24:MI:SS");
        return r + QStringLiteral("')");
    }
    case ddMSSQL:
        // SQL Server reads a date without separators as year, month, day whatever language the
        // session uses; with separators the order could depend on it.
        return quote + year + month + day + QLatin1Char(' ') + time + quote;
    default: {
        QString r = quote + year + QLatin1Char('-') + month + QLatin1Char('-') + day;
        if (hasTime)
            r += QLatin1Char(' ') + time;
        return r + quote;
    }
    }
}

QString ObjectFieldValuesText(const QList<const TField *> &ChildFields)
{
    TStringList values;
    for (const TField *f : ChildFields)
        values.Add(f->AsString());
    return QLatin1Char('(') + values.CommaText() + QLatin1Char(')');
}

int ObjectStatusLevel(const QString &Status)
{
    if (Status == QLatin1String("INVALID") || Status == QLatin1String("BROKEN"))
        return 1;
    // The blank before LOCKED matters: "EXPIRED & LOCKED" reaches level 2, while "UNLOCKED" stays
    // at 0. The comparisons respect case.
    if (Status == QLatin1String("INACTIVE") || Status == QLatin1String("DISABLED")
        || Status == QLatin1String("LOCKED") || Status.contains(QLatin1String(" LOCKED")))
        return 2;
    return 0;
}

// --- statement parameters ---------------------------------------------------

namespace {

TSQLTokens parameterTokens(const QString &sql, TDBDrv drv)
{
    TSQLTokens tokens;
    SQLTokenize(sql, drv, stParameter, false, false, false, 0, 0, 0, tokens);
    TSQLTokens params;
    for (TSQLToken &t : tokens) {
        // The tokens are moved out of the full list, which is not used afterwards. They keep the
        // order in which they stand in the statement, and ApplySQLParams numbers them by it.
        if (t.TokenType == stParameter)
            params.push_back(std::move(t));
    }
    return params;
}

QString parameterName(const TSQLToken &token)
{
    // Drops the leading mark, then the quotes if the name is written in them.
    QString name = token.TokenString.mid(1);
    if (name.startsWith(QLatin1Char('\'')))
        name = UnquoteSingle(name);
    return name;
}

// Positions of the tokenizer are 1-based character positions.
QList<TSQLParamRef> tokenizerScan(const QString &sql, TDBDrv drv)
{
    QList<TSQLParamRef> refs;
    for (const TSQLToken &t : parameterTokens(sql, drv)) {
        const QString name = parameterName(t);
        // A ":=" taken for a parameter leaves a name that starts with "="; it is an assignment and
        // not reported.
        if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('=')))
            continue;
        // The reference counts from 0 and covers the mark as well: in "a=:id" the token stands at
        // 3, so the entry starts at 2 and is 3 long.
        refs.append(TSQLParamRef{name, int(t.Offset) - 1, int(t.TokenString.size())});
    }
    return refs;
}

void assignParam(TParam *p, const TwzSQLParam &rec)
{
    p->SetDataType(rec.Datatype);
    // Null and empty text are kept apart: an empty Value is written as text unless IsNull is set.
    if (rec.IsNull)
        p->Clear();
    else
        p->SetAsString(rec.Value);
}

void writeParam(TSQLQuery &query, const TwzSQLParam &rec, bool ado)
{
    if (!ado) {
        assignParam(query.ParamByName(rec.Name), rec);
        return;
    }
    // Every parameter of that name; a missing one is no error.
    const QString upper = rec.Name.toUpper();
    for (int i = 0; i < query.Params().Count(); ++i) {
        TParam *p = query.Params().Items(i);
        if (p->Name().toUpper() == upper)
            assignParam(p, rec);
    }
}

} // namespace

TSQLParamScanner SQLTokenizerParamScanner(TDBDrv DBDrv)
{
    // The database kind is captured by value, so the returned function may outlive this call.
    return [DBDrv](const QString &sql) { return tokenizerScan(sql, DBDrv); };
}

// Gives every parameter of the statement its value and returns false as soon as the handler
// cancels. Parameters written before that keep their new values. A dataset that is no query raises
// an exception.
bool ApplySQLParams(QObject *AddDataComponent, TDbEngine DBE, TDBDrv DBDrv,
                    const TCheckSQLParamEvent &OnCheckSQLParam, const TwzSQLParams &SQLParams,
                    TDataSet *DataSet)
{
    auto *query = qobject_cast<TSQLQuery *>(DataSet);
    if (!query)
        throw EDatabaseError(QStringLiteral("Parameters can only be applied to a query"));
    const QString sql = GetDatasetSQLText(DataSet).trimmed();
    const QString firstWord = GetFirstSQLWord(sql, DBDrv).toLower();
    const TSQLTokens tokens = parameterTokens(sql, DBDrv);
    // Every engine but these three binds the way ADO does.
    const bool ado = DBE != grwFireDAC && DBE != grwIB && DBE != grwBDE;

    int index = -1;
    for (const TSQLToken &token : tokens) {
        const QString name = parameterName(token);
        if (name.trimmed().isEmpty())
            continue;
        // In an Oracle block ":=" assigns. Such a token is skipped before the index is raised, so
        // it leaves no gap in the numbering.
        if (DBDrv == ddORA && name.startsWith(QLatin1Char('='))
            && (firstWord == QLatin1String("declare") || firstWord == QLatin1String("begin")))
            continue;
        // Counts occurrences from 0, not names: a parameter used twice passes through this loop
        // twice, with two indexes.
        ++index;
        TwzSQLParam rec;
        rec.Name = name;
        rec.Index = index;

        // The record starts with what the query already holds, so a handler sees the present type
        // and value when nothing was given.
        const TParam *current = query->ParamByName(name);
        rec.Datatype = current->DataType();
        if (current->IsNull()) {
            rec.IsNull = true;
        } else if (ado && current->DataType() == ftBoolean) {
            rec.Value = current->Value().toBool() ? QStringLiteral("True") : QStringLiteral("False");
        } else {
            rec.Value = current->AsString();
        }
        // A type the query does not know can come from the type name that the tokenizer attached
        // to the parameter.
        if (rec.Datatype == ftUnknown && !token.AddData.isEmpty())
            rec.Datatype = FieldTypeFromSQLType(token.AddData, DBDrv);

        bool found = false;
        for (const TwzSQLParam &given : SQLParams) {
            if (given.Name.toUpper() == name.toUpper()) {
                // The given record replaces the whole one built above, including its type and
                // index. Names match without regard to case, and the first match wins.
                rec = given;
                found = true;
                break;
            }
        }
        // A given value goes straight in only when it is not empty and no prompt is asked for. In
        // other cases the handler gets the record first; without a handler the parameter stays as
        // it is.
        if (found && !rec.Value.isEmpty() && !rec.ValuePrompt) {
            writeParam(*query, rec, ado);
        } else if (OnCheckSQLParam) {
            bool cancelled = false;
            OnCheckSQLParam(nullptr, AddDataComponent, DBE, rec, cancelled);
            if (cancelled)
                return false;
            writeParam(*query, rec, ado);
        }
    }

    if (!ado) {
        // Parameters the statement no longer uses go.
        bool removed = true;
        // The scan starts again after each removal, because the list has shifted under the index.
        // A pass that removes nothing ends the loop.
        while (removed && query->Params().Count() > int(tokens.size())) {
            removed = false;
            for (int i = 0; i < query->Params().Count(); ++i) {
                TParam *p = query->Params().Items(i);
                // The tokens still carry their leading colon, so the name needs one to be found.
                if (IndexOfSQLToken(QLatin1Char(':') + p->Name(), tokens) < 0) {
                    query->Params().RemoveParam(p);
                    removed = true;
                    break;
                }
            }
        }
    }
    return true;
}

// --- queries on a dataset's connection --------------------------------------

std::unique_ptr<TSQLQuery> CreateQueryForDataset(const TDataSet *DataSet)
{
    const TCustomSQLDataSet *sql = sqlDataSet(DataSet);
    if (!sql || !sql->Connection())
        throw EDatabaseError(QStringLiteral("The dataset has no database connection"));
    // The new query shares the connection and nothing else: neither statement nor parameters are
    // copied. The caller owns it.
    auto query = std::make_unique<TSQLQuery>();
    query->SetConnection(sql->Connection());
    return query;
}

std::unique_ptr<TSQLQuery> CreateQueryLikeDataset(const TDataSet *DataSet)
{
    return CreateQueryForDataset(DataSet);
}

void SetDatasetSQLText(const QString &SQLText, TDataSet *DataSet)
{
    // Closing comes before the type check, so a dataset that is no query is closed as well when
    // the call throws.
    DataSet->Close();
    auto *query = qobject_cast<TSQLQuery *>(DataSet);
    if (!query)
        throw EDatabaseError(QStringLiteral("A statement can only be set on a query"));
    query->SetSQL(SQLText);
}

// On the ADO engine an unknown parameter is ignored and the type is set unless it is ftUnknown. On
// the other engines the parameter is fetched with ParamByName and DataType is not used.
void SetQueryParamValue(TDataSet *DataSet, const QString &ParamName, const QString &Value,
                        TFieldType DataType)
{
    auto *query = qobject_cast<TSQLQuery *>(DataSet);
    if (!query)
        throw EDatabaseError(QStringLiteral("Parameters can only be set on a query"));
    if (query->DbEngine() == grwADO) {
        TParam *p = query->Params().FindParam(ParamName);
        if (!p)
            return;
        if (DataType != ftUnknown)
            p->SetDataType(DataType);
        p->SetAsString(Value);
        return;
    }
    query->ParamByName(ParamName)->SetAsString(Value);
}

// --- client locations -------------------------------------------------------

void GetOracleHomes(TStrings &List)
{
    GetOracleHomes(List, qEnvironmentVariable("ORACLE_HOME"), QStringLiteral("/etc/oratab"));
}

void GetOracleHomes(TStrings &List, const QString &OracleHomeEnv, const QString &OratabFile)
{
    // Former entries go first. The home from the environment is added before those of the file and
    // so leads the list; blank and repeated homes are dropped.
    List.Clear();
    auto add = [&List](const QString &home) {
        const QString h = home.trimmed();
        if (!h.isEmpty() && List.IndexOf(h) < 0)
            List.Add(h);
    };
    add(OracleHomeEnv);
    // oratab lines: SID:ORACLE_HOME:Y|N, "#" starts a comment.
    QFile oratab(OratabFile);
    // A file that cannot be opened is no error; the list then holds at most the home from the
    // environment.
    if (!oratab.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&oratab);
    while (!in.atEnd()) {
        QString line = in.readLine();
        // The comment has to go before the split. "ORCL:/u01/oracle:N # main" gives "/u01/oracle";
        // a line without a colon has no second part and is passed over.
        const int hash = int(line.indexOf(QLatin1Char('#')));
        if (hash >= 0)
            line.truncate(hash);
        const QStringList parts = line.split(QLatin1Char(':'));
        if (parts.size() >= 2)
            add(parts.at(1));
    }
}

QString GetTnsNamesFileName(const QString &OracleHome)
{
    // TNS_ADMIN names the folder of the file itself and wins over the home, below which the file
    // lies in network/admin.
    const QString tnsAdmin = qEnvironmentVariable("TNS_ADMIN");
    if (!tnsAdmin.trimmed().isEmpty())
        return AddTrailingBackslash(tnsAdmin) + QStringLiteral("tnsnames.ora");
    return AddTrailingBackslash(OracleHome) + QStringLiteral("network/admin/tnsnames.ora");
}

QString GetDefaultVendorLibName(TDBDrv DBDrv)
{
    // Bare file names without a folder. An empty answer means that no library is known for this
    // kind, and both functions below rely on that.
    switch (DBDrv) {
    case ddIB: return QStringLiteral("libgds.so");
    case ddFB: return QStringLiteral("libfbclient.so.2");
    case ddPGSQL: case ddRedshift: return QStringLiteral("libpq.so.5");
    case ddORA: return QStringLiteral("libclntsh.so");
    case ddMYSQL: return QStringLiteral("libmariadb.so.3");
    case ddSQLite: return QStringLiteral("libsqlite3.so.0");
    case ddAdvantageDB: return QStringLiteral("libace64.so");
    default: return QString();
    }
}

QString GetDefaultVendorLibPath(TDBDrv DBDrv)
{
    const QString name = GetDefaultVendorLibName(DBDrv);
    if (name.isEmpty())
        return QString();
    QStringList folders;
    // The folder of the program is known only once an application object exists, so it is left out
    // before that.
    if (DBDrv == ddSQLite && QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    if (DBDrv == ddORA) {
        const QString home = qEnvironmentVariable("ORACLE_HOME");
        if (!home.isEmpty())
            folders << AddTrailingBackslash(home) + QStringLiteral("lib");
    }
    if (DBDrv == ddFB || DBDrv == ddIB) {
        const QString fb = qEnvironmentVariable("FIREBIRD");
        if (!fb.isEmpty())
            folders << AddTrailingBackslash(fb) + QStringLiteral("lib");
    }
    folders << QStringLiteral("/usr/lib/x86_64-linux-gnu") << QStringLiteral("/lib/x86_64-linux-gnu")
            << QStringLiteral("/usr/lib/aarch64-linux-gnu") << QStringLiteral("/usr/local/lib")
            << QStringLiteral("/usr/lib") << QStringLiteral("/lib");
    // The order of the list is the order of preference: the program's folder or the one named by
    // the environment comes before the system folders. If the file is in none of them, the answer
    // is empty.
    for (const QString &folder : std::as_const(folders)) {
        const QString path = AddTrailingBackslash(folder) + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

bool IsDefaultVendorLib(TDBDrv DBDrv, const QString &FilePath)
{
    if (FilePath.isEmpty())
        return false;
    const QString name = GetDefaultVendorLibName(DBDrv);
    // Only the file name has to match, in any folder and any case, and the file must exist. For
    // ddPGSQL a "libpq.so.5" fits, "libpq.so.5.15" does not.
    return !name.isEmpty() && QFileInfo(FilePath).fileName().compare(name, Qt::CaseInsensitive) == 0
        && QFileInfo::exists(FilePath);
}

// --- sort fields and field helpers ------------------------------------------

void GetDatasetSortFields(const TDataSet *DataSet, QString &Text)
{
    Text.clear();
    if (!DataSet)
        return;
    if (IsTableDataset(DataSet)) {
        // A table answers with its index fields and falls back on its sort expression only when
        // there are none.
        Text = DataSet->IndexFieldNames();
        if (Text.isEmpty())
            Text = DataSet->Sort();
        if (!Text.isEmpty())
            return;
    }
    const auto *query = qobject_cast<const TSQLQuery *>(DataSet);
    if (!query)
        return;
    // On ADO a sort set on the query takes precedence over the order written in its statement.
    if (query->DbEngine() == grwADO && !query->Sort().isEmpty()) {
        Text = query->Sort();
        return;
    }
    const QString clause = GetSQLOrderByClause(query->SQL(), query->DBDrv()).toUpper();
    // A parenthesis may enclose commas, as in a function call with two arguments, and the split
    // below would cut it apart. Such a clause gives no sort fields at all.
    if (clause.isEmpty() || clause.contains(QLatin1Char('(')))
        return;
    QStringList items = clause.split(QLatin1Char(','));
    const QString last = items.takeLast();
    const int semicolon = int(last.indexOf(QLatin1Char(';')));
    // What follows a semicolon becomes an item of its own, so "A, B;" is handled as "A", "B" and
    // an empty item.
    if (semicolon >= 0) {
        items << last.left(semicolon) << last.mid(semicolon + 1);
    } else {
        items << last;
    }
    const TFieldDefs &defs = DataSet->FieldDefs();
    QString result;
    for (int i = 0; i < items.size(); ++i) {
        QString item = items.at(i).trimmed();
        bool isNumber = false;
        const int n = item.toInt(&isNumber);
        // A number means a column by position, counted from 1. With the fields ID and NAME, "2,
        // FOO, ID" gives "NAME;;ID": 2 becomes NAME, the unknown FOO leaves its place empty, and
        // the separators stay.
        if (isNumber)
            item = n >= 1 && n <= defs.Count() ? defs[n - 1].Name : QString();
        if (!item.isEmpty() && defs.IndexOf(item) < 0)
            item.clear();
        result += item;
        if (i < items.size() - 1)
            result += QLatin1Char(';');
    }
    Text = result;
}

int IndexOfFieldDefUnquoted(const TDataSet *DataSet, const QString &FieldName)
{
    const TFieldDefs &defs = DataSet->FieldDefs();
    // The name as written is tried first, so a field whose name really contains the quotes is
    // found before they are stripped.
    const int index = defs.IndexOf(FieldName);
    if (index >= 0)
        return index;
    if (IsEnclosedInChar(FieldName, QLatin1Char('"')) || IsEnclosedInChar(FieldName, QLatin1Char('`'))
        || IsBracketed(FieldName))
        return defs.IndexOf(FieldName.mid(1, FieldName.size() - 2));
    return -1;
}

void GetBlobFieldBytes(const TDataSet *, const TField *Field, QByteArray &Bytes)
{
    std::unique_ptr<QIODevice> stream = Field->CreateBlobReadStream();
    // Earlier content of Bytes is replaced in any case: an empty stream leaves it empty and is not
    // read, otherwise readAll brings the new content.
    Bytes.resize(stream->size());
    if (!Bytes.isEmpty())
        Bytes = stream->readAll();
}

void GetBlobFieldText(const TDataSet *DataSet, const TField *Field, QString &Text)
{
    QByteArray bytes;
    GetBlobFieldBytes(DataSet, Field, bytes);
    // The bytes are taken as text in the ANSI encoding; nothing in the blob itself is asked for
    // its encoding.
    Text = TEncoding::ANSI()->GetString(bytes);
}

} // namespace tabulix
